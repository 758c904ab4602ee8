#pragma once
// One fuzz input for the room file parser, shared by the libFuzzer target and the test that
// replays the seed corpus. The input is the room file's text. Checks:
// - the parser reports problems as "FILE:LINE: ..." messages for lines of the text, never throws;
// - the size stays in range, and every placement is of a type that can be made, in file order,
//   on a line that reported no problem;
// - a room of more placements than the physics takes bodies is refused whole and holds nothing;
// - the room, entered by a real scene after the game's own start-up room the way `--room` does,
//   runs its frames (3, or a second of play in the play mode); the scene never meets a type or
//   a field the parser let through unchecked, and the world never holds more bodies than its
//   limit.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.hpp"
#include "runtime/room_def.hpp"
#include "runtime/types.hpp"

namespace vexo::fuzz {

class RoomDefFuzz {
 public:
  static constexpr const char* kFile = "fuzz.room";
  static constexpr int kParseFrames = 3;
  static constexpr int kPlayFrames = 60;

  explicit RoomDefFuzz(int frames = kParseFrames) : frames_(frames) {}

  // Returns "" when every check holds, otherwise what failed.
  std::string run(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    RoomDef room;
    try {
      room = parse_room(text, kFile, errors);
    } catch (const std::exception& e) {
      return std::string("the parser threw: ") + e.what();
    }
    if (std::string failure = check_parsed(text, room, errors); !failure.empty()) return failure;
    return enter(room);
  }

 private:

  static std::string check_parsed(std::string_view text, const RoomDef& room, const std::vector<std::string>& errors) {
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::vector<std::size_t> error_lines;
    const std::string prefix = std::string(kFile) + ":";
    for (const std::string& e : errors) {
      if (e == prefix + " file too large") continue;
      std::size_t n = 0;
      const char* first = e.data() + prefix.size();
      const auto r = std::from_chars(first, e.data() + e.size(), n);
      if (e.rfind(prefix, 0) != 0 || r.ec != std::errc() || r.ptr == first ||
          std::string_view(r.ptr, e.data() + e.size() - r.ptr).rfind(": ", 0) != 0)
        return "malformed message: " + e;
      if (n < 1 || n > lines) return "message for a line the text does not have: " + e;
      error_lines.push_back(n);
    }
    if (room.width < 1 || room.height < 1 || room.width > 16384 || room.height > 16384) return "room size out of range";
    if (room.refused && (!room.entities.empty() || !room.paths.empty())) return "a refused room holds something";
    if (room.entities.size() > static_cast<std::size_t>(kMaxBodies)) return "more placements than the body limit";
    int last_line = 0;
    for (const Placement& p : room.entities) {
      const TypeInfo* t = TypeRegistry::find(p.type);
      if (!t || !t->make) return "placed a type that cannot be made: " + p.type;
      if (p.line <= last_line) return "placements out of file order";
      last_line = p.line;
      if (std::find(error_lines.begin(), error_lines.end(), static_cast<std::size_t>(p.line)) != error_lines.end())
        return "a placement's line also reported a problem";
    }
    return "";
  }

  std::string enter(const RoomDef& room) {
    if (!loaded_) {
      std::vector<std::string> problems;
      std::string error;
      sprites_.load_file(assets_dir() + "/sprites/manifest.txt", error);
      game_rooms_ = load_rooms(assets_dir() + "/rooms", problems);
      loaded_ = true;
    }
    Host host;
    host.sprites = sprites_;
    // The game's start-up room fills the registries the level types read, then the room follows.
    if (!game_rooms_.empty()) host.rooms.push_back(game_rooms_.front());
    host.rooms.push_back(room);
    host.start_room = static_cast<int>(host.rooms.size()) - 1;
    try {
      host.start();
      host.frames(frames_);
    } catch (const std::exception& e) {
      return std::string("the scene threw: ") + e.what();
    }
    if (host.physics->body_count() > host.physics->body_limit()) return "more bodies than the limit";
    for (const std::string& line : host.log.lines())
      if (line.find("unknown entity type") != std::string::npos || line.find(" has no field ") != std::string::npos)
        return "the scene met what the parser should have skipped: " + line;
    return "";
  }

  int frames_;
  bool loaded_ = false;
  SpriteCatalog sprites_;
  std::vector<RoomDef> game_rooms_;
};

}  // namespace vexo::fuzz
