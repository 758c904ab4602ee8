// A recorded stretch of input, read back as an input script, gives the game the same input in
// every frame: positions, button and key edges in either order within a frame, typed text.
#include "runtime/input_recorder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/input_script.hpp"

namespace vexo {
namespace {

// What the game can read of one frame's input.
std::string seen(const Input& in) {
  std::string s;
  for (int dev = 0; dev < kPointerDevices; ++dev) {
    s += std::to_string(dev) + "@" + std::to_string(in.x(dev)) + "," + std::to_string(in.y(dev));
    for (Button b : {Button::left, Button::right, Button::middle})
      s += std::string(in.held(dev, b) ? "H" : "-") + (in.pressed(dev, b) ? "P" : "-") + (in.released(dev, b) ? "R" : "-");
    s += " ";
  }
  for (int k : in.keys_pressed()) s += "kp" + std::to_string(k) + " ";
  for (int k : in.keys_released()) s += "kr" + std::to_string(k) + " ";
  for (int k : {key::escape, key::lshift, int{'m'}}) s += in.key_held(k) ? "kh" + std::to_string(k) + " " : "";
  if (in.typed_this_frame()) s += "t" + in.last_char();
  return s;
}

TEST(InputRecorder, ItsScriptGivesTheGameTheSameInputFrameByFrame) {
  // Frame by frame, what the player does (after the frame's begin_frame).
  const std::vector<std::function<void(Input&)>> frames = {
      [](Input& in) { in.move(0, 120.5, 80.25); },
      [](Input& in) { in.button(0, Button::left, true); },
      [](Input&) {},
      [](Input& in) {
        in.move(0, 300, 200);
        in.button(0, Button::left, false);
      },
      // A click within one frame, and one let go and pressed again.
      [](Input& in) {
        in.button(0, Button::right, true);
        in.button(0, Button::right, false);
        in.button(0, Button::left, true);
      },
      [](Input& in) {
        in.button(0, Button::left, false);
        in.button(0, Button::left, true);
      },
      // A finger down elsewhere while the mouse holds.
      [](Input& in) {
        in.move(3, 640, 480);
        in.button(3, Button::left, true);
      },
      [](Input& in) { in.move(3, 650, 470); },
      [](Input& in) { in.button(3, Button::left, false); },
      // Keys: tapped within a frame, let go and pressed again, held over frames; typing.
      [](Input& in) {
        in.key(key::escape, true);
        in.key(key::escape, false);
        in.key(key::lshift, true);
      },
      [](Input& in) {
        in.key(key::lshift, false);
        in.key(key::lshift, true);
        in.key('m', true);
        in.text("m");
      },
      [](Input& in) { in.text("é"); },
      [](Input& in) {
        in.key('m', false);
        in.key(key::lshift, false);
        in.text(" ");
      },
      // A key no script can name changes nothing the recording keeps.
      [](Input& in) { in.key(';', true); },
      [](Input&) {},
  };
  constexpr std::int64_t kFirst = 5;
  Input live;
  live.move(0, 1075, 36);  // where the mouse was when the recording began
  InputRecorder recorder(kFirst, live);
  std::vector<std::string> expected;
  for (const auto& act : frames) {
    live.begin_frame();
    act(live);
    recorder.record(live);
    std::string s = seen(live);
    // The unnameable key is not replayed.
    if (live.key_pressed(';')) s.erase(s.find("kp59 "), 5);
    expected.push_back(s);
  }
  ASSERT_EQ(recorder.frame(), kFirst + static_cast<std::int64_t>(frames.size()));
  ASSERT_FALSE(recorder.overflowed());

  InputScript script;
  std::string error;
  const std::string text = recorder.script(42);
  ASSERT_TRUE(script.parse(text, error)) << error << "\n" << text;
  EXPECT_EQ(script.seed(), 42u);
  // It lasts to the last recorded frame, though nothing happened there.
  EXPECT_EQ(script.length(), recorder.frame() + 1);
  Input replayed;
  replayed.begin_frame();
  script.feed(replayed, kFirst);
  EXPECT_EQ(replayed.x(0), 1075);
  EXPECT_EQ(replayed.y(0), 36);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    replayed.begin_frame();
    script.feed(replayed, kFirst + 1 + static_cast<std::int64_t>(i));
    EXPECT_EQ(seen(replayed), expected[i]) << "frame " << i << "\n" << text;
  }
}

TEST(InputRecorder, StopsKeepingPastTheScriptLimit) {
  Input live;
  InputRecorder recorder(1, live);
  // Every device moves every frame: some 400 bytes a frame.
  for (int i = 0; i < 100000 && !recorder.overflowed(); ++i) {
    live.begin_frame();
    for (int dev = 0; dev < kPointerDevices; ++dev) live.move(dev, i % 1000 + 0.123456789, dev + i % 700 + 0.987654321);
    recorder.record(live);
  }
  ASSERT_TRUE(recorder.overflowed());
  EXPECT_LE(recorder.script(1).size(), InputScript::kMaxBytes);
}

}  // namespace
}  // namespace vexo
