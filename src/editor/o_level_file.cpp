#include "editor/o_level_file.hpp"

#include "core/globals.hpp"
#include "core/level_area.hpp"
#include "core/type_numbers.hpp"
#include "editor/play_start.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/host.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/readable_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_level_file> kOLevelFileKeys[] = {
    {.member = VEXO_MEMBER(my_delivered)},
};

VEXO_TYPE(o_level_file, kOLevelFileKeys)

// Within a frame, after its timers and before its drawing: the placeholders spawn in the next
// frame's timers, and links bind their ends at this frame's drawing, while the placeholders are
// still active (at the room's entry, after the drawing, they never would).
void o_level_file::on_step() {
  if (my_delivered) return;
  my_delivered = true;
  if (auto* solved = scene().first<Vexo_Solved_Test>())
    solved_test_parse_level_text(*solved, globals(scene()).level_file_text);
}

void o_level_file::on_end_draw() {
  const std::string& name = globals(scene()).level_file_name;
  if (name.empty()) return;
  draw_shadowed_text(services().renderer(),
                     {.text = name, .font = "font0", .x = x, .y = y, .colour = kWhite, .halign = HAlign::center,
                      .valign = VAlign::middle},
                     1, 1);
}

bool add_level_file_room(Host& host, const std::string& assets, std::string file_name, std::string text,
                         std::string& error) {
  const std::string path = assets + "/rooms/" + kLevelFileRoom + ".room";
  std::string room_text;
  if (!read_file(path, room_text)) {
    error = path + ": cannot read the room file";
    return false;
  }
  std::vector<std::string> problems;
  RoomDef room = parse_room(room_text, path, problems);
  if (!problems.empty()) {
    error = problems.front();
    return false;
  }
  // The level area, whatever the room file says: the editor's positions are the level's.
  room.width = kLevelArea.width;
  room.height = kLevelArea.height;
  host.rooms.push_back(std::move(room));
  host.start_room = static_cast<int>(host.rooms.size()) - 1;
  auto before = std::move(host.on_start);
  host.on_start = [before = std::move(before), name = std::move(file_name), text = std::move(text)](Scene& s) mutable {
    if (before) before(s);
    Globals& g = globals(s);
    g.level_file_name = std::move(name);
    g.level_file_text = std::move(text);
  };
  return true;
}

}  // namespace vexo
