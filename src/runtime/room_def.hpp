#pragma once
// Rooms as data: the parsed form of a room file and the loader of the room list.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/path.hpp"
#include "runtime/physics.hpp"
#include "platform/renderer.hpp"

namespace vexo {

struct Placement {
  std::string type;
  double x = 0, y = 0;
  std::vector<std::pair<std::string, std::string>> before;  // set ahead of the creation hook
  std::vector<std::pair<std::string, std::string>> after;   // set right after it
  int line = 0;
};

// A named path of the room, in coordinates relative to whoever follows it (path movers).
struct RoomPath {
  std::string name;
  Path path;
  int line = 0;
};

struct RoomDef {
  std::string name;
  std::string file;
  int width = 800, height = 600;
  double gravity_x = 0, gravity_y = 10;
  BackgroundLayer background;
  std::string code;  // room creation code name, "" for none
  std::vector<Placement> entities;
  std::vector<RoomPath> paths;  // in file order; names are unique within the room
  // The file was refused as a whole (more placements than the physics world takes bodies); it
  // holds nothing and is not played.
  bool refused = false;
};

// Parses one room file. Problems are appended to `errors` as "FILE:LINE: problem"; a line with
// a problem is skipped and the rest of the room still loads. A room of more than `max_placements`
// entities (the physics world's body limit) is refused whole.
RoomDef parse_room(std::string_view text, const std::string& file, std::vector<std::string>& errors,
                   std::size_t max_placements = kMaxBodies);

// Reads "order.txt" in the directory (one room name per line, '#' comments) and each room's
// "NAME.room". A room that cannot be read is reported and left out.
std::vector<RoomDef> load_rooms(const std::string& dir, std::vector<std::string>& errors);

// Quotes a text value for room files and dumps: "..." with \" \\ \n \r \t escapes.
std::string quote_value(std::string_view text);

}  // namespace vexo
