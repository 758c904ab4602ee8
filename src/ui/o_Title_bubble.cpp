#include "ui/o_Title_bubble.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(o_Title_bubble)

void o_Title_bubble::on_create() { image_alpha = 0.7; }

void o_Title_bubble::on_begin_draw() {
  // They rise with the title's animations and rest with them.
  if (services().clock().held()) return;
  const double t = services().clock().now_ms();
  const double ys = image_yscale;
  // Bigger bubbles rise slower and sway wider.
  y -= 1.5 / ys;
  x += std::sin(t / 1000 + y / 10) * ys * 2;
}

void o_Title_bubble::on_outside_room() {
  if (y >= 0) return;
  // Out through the top: start again below the room, where the shifted copy shows first.
  const Scene& s = scene();
  y = 2.0 * s.room_height() + 2 * display_height();
  x = services().random().below(s.room_width());
}

void o_Title_bubble::on_end_draw() {
  if (sprite_index < 0) return;
  services().renderer().draw_sprite({.sprite = sprite_index, .frame = image_index, .x = x + kCopyShiftX,
                                     .y = y - scene().room_height(), .xscale = image_xscale, .yscale = image_yscale,
                                     .angle = image_angle, .colour = image_blend, .alpha = image_alpha});
}

}  // namespace vexo
