#include "play/readable_text.hpp"

#include "platform/colour.hpp"

namespace vexo {

namespace {
constexpr int kRim = 0x202020;
}  // namespace

void draw_readable_text(Renderer& r, const TextDraw& text) {
  TextDraw rim = text;
  rim.colour = kRim;
  rim.alpha = text.alpha * 0.8;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      if (!dx && !dy) continue;
      rim.x = text.x + dx;
      rim.y = text.y + dy;
      r.draw_text(rim);
    }
  r.draw_text(text);
}

void draw_shadowed_text(Renderer& r, const TextDraw& text, double dx, double dy) {
  TextDraw shadow = text;
  shadow.x += dx;
  shadow.y += dy;
  shadow.colour = kBlack;
  r.draw_text(shadow);
  r.draw_text(text);
}

void draw_dimmed_room(Renderer& r, double width, double height, double alpha) {
  r.draw_rectangle({.x1 = 0, .y1 = 0, .x2 = width, .y2 = height, .colour = kBlack, .alpha = alpha});
}

}  // namespace vexo
