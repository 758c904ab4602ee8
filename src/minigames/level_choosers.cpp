/*
 * Animates two level buttons while they draw. Before drawing, one moves its hue counter on by one
 * and turns it into its tint; at the end of drawing, the other paints two mirrored, swinging
 * copies of its sprite, timed by the shared clock.
 */
#include "minigames/level_choosers.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(o_button_LevelChoose_SpaceInvader, type_number::o_button_LevelChoose_SpaceInvader,
                 "o_button_LevelChoose_SpaceInvader", "spr_o_button_LevelChoose_SpaceInvader")
VEXO_DEFINE_TYPE(o_button_LevelChoose_Pacman, type_number::o_button_LevelChoose_Pacman,
                 "o_button_LevelChoose_Pacman", "spr_o_button_LevelChoose_Pacman")

void o_button_LevelChoose_SpaceInvader::on_create() { my_col_no = 0; }

void o_button_LevelChoose_SpaceInvader::on_begin_draw() {
  // After 254 the counter wraps to 0, so a full cycle takes 255 draws.
  my_col_no = (my_col_no + 1) % 255;
  image_blend = hue_colour(my_col_no, 255, 255);
}

void o_button_LevelChoose_SpaceInvader::fields(FieldList<o_button_LevelChoose_SpaceInvader>& f) {
  f.add("my_col_no", &o_button_LevelChoose_SpaceInvader::my_col_no);
}

// The sine takes radians, so a whole swing lasts about 1257 ms; t_ms = 314 gives nearly the full
// 10 degrees.
double o_button_LevelChoose_Pacman::swing(double t_ms) { return 10 * std::sin(t_ms / 200); }

void o_button_LevelChoose_Pacman::on_end_draw() {
  const double a = swing(services().clock().now_ms());
  if (sprite_index >= 0) {
    for (double angle : {-a, a})
      services().renderer().draw_sprite({.sprite = sprite_index, .frame = image_index, .x = x, .y = y, .xscale = image_xscale,
                      .yscale = image_yscale, .angle = angle, .colour = image_blend, .alpha = image_alpha});
  }
  image_angle = 0;
}

}  // namespace vexo
