/*
 * Gives aliens and their shots a colour by height, marks on the top and right room edges, and
 * random delays in whole frames.
 */
#include "minigames/edge_marks.hpp"

#include <algorithm>
#include <cmath>

#include "platform/colour.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

int height_colour(double y) { return hue_colour(std::fmod(y / 5, 255.0), 255, 255); }

void draw_edge_marks(const Entity& e, int colour) {
  Renderer& r = e.services().renderer();
  const double w = e.scene().room_width();
  r.draw_line({.x1 = e.x, .y1 = 0, .x2 = e.x, .y2 = 10, .colour = colour});
  r.draw_line({.x1 = w - 10, .y1 = e.y, .x2 = w, .y2 = e.y, .colour = colour});
}

int random_delay_frames(Entity& e, double seconds) {
  const double s = e.services().random().below(seconds);
  // A tiny draw still waits one frame: 0.004 seconds at 60 frames a second rounds to 0 and becomes
  // 1.
  return std::max(1, static_cast<int>(std::lround(s * e.scene().room_speed())));
}

}  // namespace vexo
