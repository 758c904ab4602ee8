#pragma once
// The selection marker: a left drag spans a rectangle from where the marker stood to where it
// is let go, and the entities strictly inside it are selected, replaced, added or taken away
// by the mode, which a right click advances. A right drag moves the marker without selecting.
// The filtered list holds the selected record entities in the scene's order. Persistent
// entities, which move with the game from room to room, are never selected.
#include <string>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class S2TXT_MultipleSelect : public Entity {
  VEXO_ENTITY(S2TXT_MultipleSelect, Entity)
 public:
  enum Mode { normal = 0, add = 1, sub = 2, all = 3 };
  static constexpr int kLineColour = 4210752;

  std::vector<std::string> my_list_selection_mode_names{"normal", "add", "sub", "all"};
  int my_selection_mode = normal;
  double my_pixel_select_x = 0, my_pixel_select_y = 0;  // the rectangle's anchor corner
  bool my_follow_mouse = false;
  std::vector<EntityId> my_list__selection_of_objects;
  std::vector<EntityId> my_list__selection_of_objects_filtered;
  int my_selection_filter_type = 93;  // root_parent: every record entity
  // The lines to the filtered entities are drawn in the image's blend colour.

  void on_create();
  void on_left_press() override;
  void on_step() override;
  void on_right_release() override;
  void on_left_release() override;
  void on_end_draw() override;

  // Applies the rectangle between the marker and its anchor in the current mode.
  void apply_rectangle();


 private:
  void filter_selection();
};

}  // namespace vexo
