/*
 * Gives each tool a limited life tied to its owner: creation arms a timer, and the tool is
 * destroyed by that timer or by the first end of drawing that finds its owner gone.
 */
#include "editor/WRAP_platzhalter_tool.hpp"

#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(WRAP_platzhalter_tool_parent, type_number::WRAP_platzhalter_tool_parent,
                 "WRAP_platzhalter_tool_parent", "")
VEXO_DEFINE_TYPE(WRAP_platzhalter_tool_angle, type_number::WRAP_platzhalter_tool_angle,
                 "WRAP_platzhalter_tool_angle", "spr_WRAP_platzhalter_tool_angle")
VEXO_DEFINE_TYPE(WRAP_platzhalter_tool_size, type_number::WRAP_platzhalter_tool_size,
                 "WRAP_platzhalter_tool_size", "spr_WRAP_platzhalter_tool_size")

void WRAP_platzhalter_tool_parent::on_create() {
  my_owner = kNoone;
  my_owner_old_x = my_owner_old_y = -1;
  my_follow_mouse = 0;
  image_xscale = 4;
  image_yscale = 4;
  // The timer counts steps, so seconds are multiplied by the room speed: at 60 steps a second, 12
  // seconds make 720.
  set_timer(kLifeTimer, kLifeSeconds * scene().room_speed());
}

void WRAP_platzhalter_tool_parent::on_timer(int timer) {
  if (timer == kLifeTimer) scene().destroy(*this);
}

void WRAP_platzhalter_tool_parent::on_end_draw() {
  if (!scene().exists(my_owner)) scene().destroy(*this);
}

void WRAP_platzhalter_tool_parent::fields(FieldList<WRAP_platzhalter_tool_parent>& f) {
  f.add("my_owner", &WRAP_platzhalter_tool_parent::my_owner);
  f.add("my_dist", &WRAP_platzhalter_tool_parent::my_dist);
  f.add("my_follow_mouse", &WRAP_platzhalter_tool_parent::my_follow_mouse);
}

// Hides the parent's on_create, which is not virtual, and sets nothing but the distance.
void WRAP_platzhalter_tool_angle::on_create() { my_dist = 64; }
void WRAP_platzhalter_tool_size::on_create() { my_dist = 16; }

}  // namespace vexo
