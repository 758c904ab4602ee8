#pragma once
// The level-select screen. The grid entity lays out one level chooser per level of the room
// order (a room with a level name), each showing the level's number and name as text images
// and a mark when the level was solved before. A chooser's text is the level's room name, so
// a click leads to that room.
#include <string>

#include "runtime/entity.hpp"
#include "runtime/room_def.hpp"

namespace vexo {

class o_level_grid : public Entity {
  VEXO_ENTITY(o_level_grid, Entity)
 public:
  // The area the grid fills, centred on the grid's position, and the columns (0: as square
  // a grid as the count allows).
  double my_width = 720, my_height = 440;
  int my_columns = 0;
  int my_level_count = 0;  // choosers made
  // Why the solved levels cannot be recorded, shown under the grid; "" when they can.
  std::string my_save_problem;

  void on_create();
  void on_draw() override;


 private:
  void add_label(const std::string& text, double cx, double cy, double max_width, double line_height, double depth);
};

// Whether the grid lists the room: a level (it has a level name) that is not the editor, which
// the title offers on its own and whose name is no player's.
// Nor a room that plays the level it is given (o_level_file): the level file's, a store level's.
bool listed_level(const RoomDef& room);

// The mark on a solved level's chooser.
class o_level_solved_mark : public Entity {
  VEXO_ENTITY(o_level_solved_mark, Entity)
};

}  // namespace vexo
