/*
 * Paints two copies of the button's sprite at opposite angles, timed by the shared clock, when the
 * button's drawing ends.
 */
#include "minigames/o_button_LevelChoose_Pacman.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"

namespace vexo {

VEXO_TYPE(o_button_LevelChoose_Pacman)

double o_button_LevelChoose_Pacman::swing(double t_ms) { return 10 * std::sin(t_ms / 200); }

void o_button_LevelChoose_Pacman::on_end_draw() {
  // Read once, so the copies mirror each other; a held clock freezes them.
  const double a = swing(services().clock().now_ms());
  if (sprite_index >= 0) {
    for (double angle : {-a, a})
      services().renderer().draw_sprite({.sprite = sprite_index, .frame = image_index, .x = x, .y = y,
                                         .xscale = image_xscale, .yscale = image_yscale, .angle = angle,
                                         .colour = image_blend, .alpha = image_alpha});
  }
  // Reset even without a sprite.
  image_angle = 0;
}

}  // namespace vexo
