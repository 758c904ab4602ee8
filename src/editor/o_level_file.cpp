#include "editor/o_level_file.hpp"

#include "core/globals.hpp"
#include "base/level_area.hpp"
#include "core/type_numbers.hpp"
#include "editor/play_start.hpp"
#include "platform/colour.hpp"
#include "platform/files.hpp"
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
  // Everything here before the level's text is parsed came with the room (its buttons, the
  // solved test's countdown and title, this file name) or before it (the pointers): none of it
  // is the level's.
  if (globals(scene()).level_file_picture) scene().for_each<Entity>([](Entity& e) { e.visible = false; });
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

bool read_level_file_room(const std::string& assets, RoomDef& room, std::string& error) {
  return read_play_room(assets, kLevelFileRoom, room, error);
}

bool read_play_room(const std::string& assets, const std::string& name, RoomDef& room, std::string& error) {
  const std::string path = assets + "/rooms/" + name + ".room";
  std::string room_text;
  if (!read_file(path, room_text)) {
    error = path + ": cannot read the room file";
    return false;
  }
  std::vector<std::string> problems;
  room = parse_room(room_text, path, problems);
  if (!problems.empty()) {
    error = problems.front();
    return false;
  }
  // The level area, whatever the room file says: the editor's positions are the level's.
  room.width = kLevelArea.width;
  room.height = kLevelArea.height;
  return true;
}

void give_level_file(Scene& scene, std::string file_name, std::string text, bool picture) {
  Globals& g = globals(scene);
  g.level_file_name = std::move(file_name);
  g.level_file_text = std::move(text);
  g.level_file_picture = picture;
}

}  // namespace vexo
