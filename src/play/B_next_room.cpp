/*
 * Steps through the rooms with wrap-around at the ends, restarts the game when the pointer enters
 * an area, and stops every button_parent from pulsing between room start and room end.
 */
#include "play/B_next_room.hpp"

#include "core/type_numbers.hpp"
#include "play/button_parent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(B_next_room)
VEXO_TYPE(B_previous_room)
VEXO_TYPE(o_restart_game)

namespace {
void set_pulsing(Scene& s, bool on) {
  s.for_each<button_parent>([on](button_parent& b) {
    b.my_flag_active = on;
    b.my_flag_show = on;
  });
}
}  // namespace

void B_next_room::on_left_release() {
  Scene& s = scene();
  if (s.room() == s.room_count() - 1)
    s.goto_room(0);
  else
    s.goto_next_room();
}

void B_next_room::on_room_start() { set_pulsing(scene(), false); }
void B_next_room::on_room_end() { set_pulsing(scene(), true); }

// Going back from room 1 wraps to the last room; in room 0 nothing happens.
void B_previous_room::on_left_release() {
  Scene& s = scene();
  if (s.room() == 1)
    s.goto_room(s.room_count() - 1);
  else if (s.room() > 1)
    s.goto_previous_room();
}

void o_restart_game::on_mouse_enter() { scene().restart_game(); }

}  // namespace vexo
