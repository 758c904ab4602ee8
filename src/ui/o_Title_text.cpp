/*
 * Each frame the text is measured unscaled, placement() turns that size, the clock and the
 * entity's position into a corner and an angle, and the text is drawn there. Nothing is stored
 * between frames, so the wobble depends on the clock alone and not on the frame rate.
 */
#include "ui/o_Title_text.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_Title_text> kOTitleTextKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
    {.member = VEXO_MEMBER(my_scale)},
};

VEXO_TYPE(o_Title_text, kOTitleTextKeys)

namespace {
constexpr const char* kFont = "font0";
}  // namespace

o_Title_text::Placement o_Title_text::placement(double x, double y, double t_ms, TextSize size, double scale) {
  // A text 200 wide at scale 1.5 has half_w 150, so at x 400 its left edge is at 250.
  const double half_w = size.width * scale / 2;
  const double half_h = size.height * scale / 2;
  Placement p;
  // Each title wobbles in its own phase, taken from where it stands.
  p.angle = 5 * std::cos(t_ms / 2000 + x + y);
  p.x = x - half_w;
  p.y = y - half_h - std::sin(p.angle / 2) * half_w / 10;
  return p;
}

void o_Title_text::on_end_draw() {
  Renderer& r = services().renderer();
  const double t = services().clock().now_ms();
  const Placement p = placement(x, y, t, r.measure_text(my_text, kFont), my_scale);
  r.draw_text({.text = my_text, .font = kFont, .x = p.x, .y = p.y, .alpha = image_alpha, .xscale = my_scale,
                .yscale = my_scale, .angle = p.angle});
}

}  // namespace vexo
