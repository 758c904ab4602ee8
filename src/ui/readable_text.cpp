/*
 * Draws rimmed text as nine overlaid copies, and dims a room with a black rectangle.
 */
#include "ui/readable_text.hpp"

namespace vexo {

namespace {
constexpr int kRim = 0x202020;
}  // namespace

void draw_readable_text(Renderer& r, double x, double y, std::string_view text, std::string_view font, int colour,
                        double alpha, double scale, HAlign h, VAlign v) {
  // Eight copies, each a pixel off, form the rim; the centre is left to the coloured text, drawn
  // last.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) r.draw_text(x + dx, y + dy, text, font, kRim, alpha * 0.8, scale, scale, 0, h, v);
  r.draw_text(x, y, text, font, colour, alpha, scale, scale, 0, h, v);
}

void draw_dimmed_room(Renderer& r, double width, double height, double alpha) {
  r.draw_rectangle(0, 0, width, height, 0, alpha, false);
}

}  // namespace vexo
