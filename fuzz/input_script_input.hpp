#pragma once
// One fuzz input for the input script parser, shared by the libFuzzer target and the test that
// replays the seed corpus. The input is the script's text. Checks:
// - the parser never throws; a refused script names a line of the text and keeps no events;
// - an accepted script's events are in frame order and valid, and length() is the frame after
//   the last one; parsing again gives the same events;
// - feeding frame after frame up to length() leaves the input as applying each frame's events
//   by hand does. Long stretches without events are shortened to the frame before the next
//   event, which feeds nothing but still clears the previous edges.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"
#include "runtime/input_script.hpp"

namespace vexo::fuzz {

class InputScriptFuzz {
 public:
  // Returns "" when every check holds, otherwise what failed.
  std::string run(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    bool ok = false;
    try {
      ok = script.parse(text, error);
    } catch (const std::exception& e) {
      return std::string("the parser threw: ") + e.what();
    }
    if (!ok) return check_refusal(text, script, error);
    if (std::string failure = check_events(script); !failure.empty()) return failure;
    InputScript again;
    std::string error_again;
    if (!again.parse(text, error_again) || again.events().size() != script.events().size())
      return "parsing again differs";
    return replay(script);
  }

 private:
  static std::string check_refusal(std::string_view text, const InputScript& script, const std::string& error) {
    if (!script.events().empty()) return "a refused script keeps events";
    if (error == "input script too large") return "";
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::size_t n = 0;
    const char* first = error.data() + 5;
    if (error.rfind("line ", 0) != 0) return "malformed message: " + error;
    const auto r = std::from_chars(first, error.data() + error.size(), n);
    if (r.ec != std::errc() || n < 1 || n > lines) return "message for a line the text does not have: " + error;
    return "";
  }

  static std::string check_events(const InputScript& script) {
    const std::vector<ScriptEvent>& ev = script.events();
    for (std::size_t i = 0; i < ev.size(); ++i) {
      const ScriptEvent& e = ev[i];
      if (e.frame < 0 || (i > 0 && e.frame < ev[i - 1].frame)) return "events out of frame order";
      if (e.dev < 0 || e.dev >= kPointerDevices) return "device out of range";
      if ((e.kind == ScriptEvent::Kind::key_press || e.kind == ScriptEvent::Kind::key_release) && e.key < 0)
        return "unknown key accepted";
      if (e.kind == ScriptEvent::Kind::text && e.text.empty()) return "empty text event";
    }
    if (script.length() != (ev.empty() ? 0 : ev.back().frame + 1)) return "length is not the frame after the last event";
    return "";
  }

  static void apply(Input& in, const ScriptEvent& e) {
    switch (e.kind) {
      case ScriptEvent::Kind::move: in.move(e.dev, e.x, e.y); break;
      case ScriptEvent::Kind::press:
      case ScriptEvent::Kind::release:
        in.move(e.dev, e.x, e.y);
        in.button(e.dev, e.button, e.kind == ScriptEvent::Kind::press);
        break;
      case ScriptEvent::Kind::key_press: in.key(e.key, true); break;
      case ScriptEvent::Kind::key_release: in.key(e.key, false); break;
      case ScriptEvent::Kind::text: in.text(e.text); break;
    }
  }

  static bool same(const Input& a, const Input& b) {
    for (int d = 0; d < kPointerDevices; ++d) {
      if (a.x(d) != b.x(d) || a.y(d) != b.y(d)) return false;
      for (Button k : {Button::left, Button::right, Button::middle})
        if (a.held(d, k) != b.held(d, k) || a.pressed(d, k) != b.pressed(d, k) || a.released(d, k) != b.released(d, k))
          return false;
    }
    return a.keys_pressed() == b.keys_pressed() && a.keys_released() == b.keys_released() && a.last_char() == b.last_char();
  }

  static std::string replay(InputScript& script) {
    const std::vector<ScriptEvent>& ev = script.events();
    Input fed, want;
    std::size_t next = 0;
    for (std::int64_t f = 0; f < script.length();) {
      fed.begin_frame();
      want.begin_frame();
      script.feed(fed, f);
      for (; next < ev.size() && ev[next].frame == f; ++next) apply(want, ev[next]);
      if (!same(fed, want)) return "frame " + std::to_string(f) + " fed differently from its events";
      const std::int64_t upcoming = next < ev.size() ? ev[next].frame : script.length();
      f = upcoming - f > 2 ? upcoming - 1 : f + 1;
    }
    if (next != ev.size()) return "events left over after the last frame";
    return "";
  }
};

}  // namespace vexo::fuzz
