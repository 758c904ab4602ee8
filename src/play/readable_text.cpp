/*
 * Builds each effect from offset copies of one text, handed to the renderer in a single call with
 * the text's own colour last.
 */
#include "play/readable_text.hpp"

#include "platform/colour.hpp"

namespace vexo {

namespace {
constexpr int kRim = 0x202020;
}  // namespace

void draw_readable_text(Renderer& r, const TextDraw& text) {
  TextCopy copies[9];
  std::size_t n = 0;
  // The eight neighbouring offsets and the text itself fill the nine places exactly; the centre is
  // skipped here because it is added afterwards.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) copies[n++] = {.dx = double(dx), .dy = double(dy), .colour = kRim, .alpha = 0.8};
  copies[n++] = {.colour = text.colour};
  r.draw_text_copies(text, copies, n);
}

void draw_shadowed_text(Renderer& r, const TextDraw& text, double dx, double dy) {
  const TextCopy copies[] = {{.dx = dx, .dy = dy, .colour = kBlack}, {.colour = text.colour}};
  r.draw_text_copies(text, copies, 2);
}

void draw_dimmed_room(Renderer& r, double width, double height, double alpha) {
  r.draw_rectangle({.x1 = 0, .y1 = 0, .x2 = width, .y2 = height, .colour = kBlack, .alpha = alpha});
}

}  // namespace vexo
