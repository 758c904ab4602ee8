/*
 * Runs a game without a display for the tests: loads rooms and assets into a Host, queues input,
 * and plays whole frames. The input helpers only append to a pending list, and nothing reaches the
 * game until step() hands that list to the host's input, adds the script's events and runs the
 * frame. Both TestGame and ready_to_play() seed the random generator with 1 so that runs repeat.
 */
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "play/Vexo_Solved_Test.hpp"

namespace vexo::test {

std::string scratch_path(std::string_view name) {
  // Set up once, on the first call; later calls must not empty the folder again, or files already
  // written by this process would vanish.
  static const std::string dir = [] {
    // Named by process id, and ids come round again: a folder left by an earlier process of the
    // same id is not this one's, so start from nothing.
    std::string d = ::testing::TempDir() + "vexo_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir + std::string(name);
}

std::vector<std::string> level_rooms() {
  return game_rooms([](const RoomDef& r) { return !level_name_of_room(r.name).empty(); });
}

void ready_to_play(Host& host, const std::string& room, const std::string* script) {
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  host.random.reseed(1);
  // With no room of that name start_room keeps its earlier value; if two share the name, the later
  // one wins.
  for (std::size_t i = 0; i < host.rooms.size(); ++i)
    if (host.rooms[i].name == room) host.start_room = static_cast<int>(i);
  EXPECT_GE(host.start_room, 0) << room;
  if (script) {
    std::string error;
    EXPECT_TRUE(host.script.parse(*script, error)) << error;
    // As the program does without --seed.
    if (host.script.seed()) host.random.reseed(*host.script.seed());
  }
}

std::vector<std::string> game_rooms(bool (*keep)(const RoomDef& room)) {
  Host host;
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  std::vector<std::string> out;
  for (const RoomDef& r : host.rooms)
    if (keep(r)) out.push_back(r.name);
  return out;
}

TestGame::TestGame() { host.random.reseed(1); }

void TestGame::add_sprite(std::string name, int number, int width, int height, double xorigin, double yorigin,
                          int frames) {
  host.sprites.add({std::move(name), number, width, height, xorigin, yorigin, frames});
}

void TestGame::add_room(std::string_view text, std::string file) {
  std::vector<std::string> errors;
  // The room is added even when parsing reported problems; they fail the test without ending it.
  host.rooms.push_back(parse_room(text, file, errors));
  for (const auto& e : errors) ADD_FAILURE() << e;
}

void TestGame::use_game_assets() {
  std::vector<std::string> errors;
  host.load_assets(assets_dir(), errors);
  for (const auto& e : errors) ADD_FAILURE() << e;
}

Scene& TestGame::start() { return host.start(); }

void TestGame::step(int frames) {
  if (!host.started()) start();
  // Pending events all land in the first of these frames, since the list is cleared there: press()
  // then step(3) gives one press and two frames without new events.
  for (int i = 0; i < frames; ++i) {
    host.input.begin_frame();
    for (const Pending& p : pending_) {
      switch (p.kind) {
        case Pending::move: host.input.move(p.dev, p.x, p.y); break;
        case Pending::press:
        case Pending::release:
          // The pointer goes to the spot first, so the button change happens there.
          host.input.move(p.dev, p.x, p.y);
          host.input.button(p.dev, p.button, p.kind == Pending::press);
          break;
        case Pending::key_press: host.input.key(p.key, true); break;
        case Pending::key_release: host.input.key(p.key, false); break;
        case Pending::text: host.input.text(p.chars); break;
      }
    }
    pending_.clear();
    // The script is fed the frame number before run_frame() plays that frame.
    host.script.feed(host.input, host.scene().frame());
    host.scene().run_frame();
  }
}

void TestGame::move(double x, double y, int dev) { pending_.push_back({Pending::move, dev, Button::left, x, y, 0}); }
void TestGame::press(double x, double y, Button b, int dev) { pending_.push_back({Pending::press, dev, b, x, y, 0}); }
void TestGame::release(double x, double y, Button b, int dev) {
  pending_.push_back({Pending::release, dev, b, x, y, 0});
}
// The release is still pending on return, so its effect shows only after another step().
void TestGame::click(double x, double y, Button b, int dev) {
  press(x, y, b, dev);
  step();
  release(x, y, b, dev);
}
void TestGame::key_press(int key) { pending_.push_back({Pending::key_press, 0, Button::left, 0, 0, key}); }
void TestGame::key_release(int key) { pending_.push_back({Pending::key_release, 0, Button::left, 0, 0, key}); }
void TestGame::type_text(std::string utf8) {
  pending_.push_back({Pending::text, 0, Button::left, 0, 0, 0, std::move(utf8)});
}

}  // namespace vexo::test
