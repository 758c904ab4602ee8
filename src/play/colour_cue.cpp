/*
 * Sorts a colour into one of six hue families or grey, and draws the matching symbol frame on an
 * entity.
 */
#include "play/colour_cue.hpp"

#include <algorithm>
#include <cmath>

#include "platform/colour.hpp"
#include "runtime/entity.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"

namespace vexo {

int colour_cue_frame(int colour) {
  const int r = colour_red(colour), g = colour_green(colour), b = colour_blue(colour);
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  // The lowest channel is 255 only for pure white.
  if (lo == 255) return -1;
  // Too little spread to name a hue; this also keeps d above zero for the divisions below.
  if (hi - lo < 40) return 6;
  double hue;  // degrees
  const double d = hi - lo;
  if (hi == r)
    hue = 60 * std::fmod((g - b) / d + 6, 6.0);
  else if (hi == g)
    hue = 60 * ((b - r) / d + 2);
  else
    hue = 60 * ((r - g) / d + 4);
  // Rounds to the nearest 60 degrees; 350 rounds to 6, which wraps to 0, red.
  return static_cast<int>(std::lround(hue / 60)) % 6;
}

void draw_colour_cue(const Entity& e, int cue_sprite, int colour) {
  if (cue_sprite < 0) return;
  const int frame = colour_cue_frame(colour);
  if (frame < 0) return;
  e.services().renderer().draw_sprite(
      {.sprite = cue_sprite, .frame = double(frame), .x = e.x, .y = e.y, .alpha = 0.85});
}

}  // namespace vexo
