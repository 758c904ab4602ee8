/*
 * Packs three 0..255 channels into one int, takes them apart again, and builds such ints from hue,
 * saturation and value or by blending two. Both builders compute channels in floating point, round
 * them to the nearest integer and pass them to make_colour, which clamps and packs. No state is
 * kept.
 */
#include "platform/colour.hpp"

#include <algorithm>
#include <cmath>

namespace vexo {

namespace {

int clamp_channel(int v) { return std::clamp(v, 0, 255); }
int unit_to_channel(double u) { return clamp_channel(static_cast<int>(std::lround(u * 255.0))); }

}  // namespace

int make_colour(int r, int g, int b) {
  return clamp_channel(r) | clamp_channel(g) << 8 | clamp_channel(b) << 16;
}

int colour_red(int colour) { return colour & 255; }
int colour_green(int colour) { return (colour >> 8) & 255; }
int colour_blue(int colour) { return (colour >> 16) & 255; }

int hue_colour(double h, double s, double v) {
  if (!std::isfinite(h)) h = 0;
  const double sat = std::isfinite(s) ? std::clamp(s / 255.0, 0.0, 1.0) : 0.0;
  const double val = std::isfinite(v) ? std::clamp(v / 255.0, 0.0, 1.0) : 0.0;
  // fmod keeps the sign of h, so a negative hue is moved up one turn below. A hue of 85 gives
  // sector 2, so green.
  double sector = std::fmod(h, 255.0) / 255.0 * 6.0;
  if (sector < 0) sector += 6.0;
  // A tiny negative sector plus 6.0 can round to exactly 6.0, which would reach the default case
  // with f = 0 and give magenta instead of red.
  if (sector >= 6.0) sector = 0.0;
  const int i = static_cast<int>(sector);
  const double f = sector - i;
  const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
  double r = val, g = t, b = p;
  switch (i) {
    case 0: r = val, g = t, b = p; break;
    case 1: r = q, g = val, b = p; break;
    case 2: r = p, g = val, b = t; break;
    case 3: r = p, g = q, b = val; break;
    case 4: r = t, g = p, b = val; break;
    default: r = val, g = p, b = q; break;
  }
  return make_colour(unit_to_channel(r), unit_to_channel(g), unit_to_channel(b));
}

int merge_colour(int a, int b, double t) {
  t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return make_colour(mix(colour_red(a), colour_red(b)), mix(colour_green(a), colour_green(b)),
                     mix(colour_blue(a), colour_blue(b)));
}

}  // namespace vexo
