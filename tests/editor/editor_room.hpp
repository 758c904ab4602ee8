#pragma once
// The game's editor room, started and driven through scripted pointers.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/editor_game.hpp"
#include "editor/o_rgb_choose.hpp"
#include "platform/files.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"

namespace vexo::test {

constexpr double kPaletteX = 1075, kPaletteY = 215;
constexpr double kPreviewX = kPaletteX + 1;
constexpr double kPlayX = 1075, kPlayY = 36;

class EditorRoom : public EditorGame {
 public:
  // The files map is the scripted file system's content at the start (the data folder is "files/").
  explicit EditorRoom(std::map<std::string, std::string> start_files = {}) {
    auto scripted = std::make_unique<ScriptedFiles>();
    scripted->files = std::move(start_files);
    files = scripted.get();
    host.files = std::move(scripted);
    use_game_assets();
    for (std::size_t i = 0; i < host.rooms.size(); ++i)
      if (host.rooms[i].name == "L_EDIT_load_save") host.start_room = static_cast<int>(i);
    start();
    for (int i = 0; i < 5 && scene().room_name() != "L_EDIT_load_save"; ++i) step();
    step(3);
  }
  WRAP_EditorButton_choose_tile& palette() { return first<WRAP_EditorButton_choose_tile>(); }
  o_rgb_choose& chooser() { return first<o_rgb_choose>(); }
  Vexo_Solved_Test& solved() { return first<Vexo_Solved_Test>(); }
  WRAP_platzhalter_obj_parent* preview() {
    return scene().find<WRAP_platzhalter_obj_parent>(palette().my_new_o_created);
  }
  // Press, one frame, a jump to the target (which leaves what was pressed), one frame, release.
  void drag(double x0, double y0, double x1, double y1, int dev = 0) {
    move(x0, y0, dev);
    step();
    press(x0, y0, Button::left, dev);
    step();
    move(x1, y1, dev);
    step(2);
    release(x1, y1, Button::left, dev);
    step(2);
  }
  void tap(double x, double y, Button b = Button::left, int dev = 0) {
    move(x, y, dev);
    step();
    click(x, y, b, dev);
    step(2);
  }
  // Steps the palette to the index (forward clicks on its right half).
  void choose(int index) {
    while (palette().my_no != index) tap(kPaletteX + 30, kPaletteY);
  }
  WRAP_platzhalter_obj_parent& place(int index, double x, double y) {
    choose(index);
    const EntityId id = palette().my_new_o_created;
    drag(kPreviewX, kPaletteY, x, y);
    auto* p = scene().find<WRAP_platzhalter_obj_parent>(id);
    if (!p) throw std::runtime_error("the preview did not stay in the level");
    return *p;
  }
  ScriptedFiles* files;
  int placeholders() { return static_cast<int>(all<WRAP_platzhalter_obj_parent>().size()); }
};

}  // namespace vexo::test
