#pragma once
// Text that stays readable over any background, light or dark: a dark rim one pixel wide is
// drawn around the letters first.
#include "platform/renderer.hpp"

namespace vexo {

void draw_readable_text(Renderer& r, const TextDraw& text);
// A black copy of the text (dx, dy) off first, then the text itself.
void draw_shadowed_text(Renderer& r, const TextDraw& text, double dx, double dy);

// The whole room darkened, for what is drawn over a paused game.
void draw_dimmed_room(Renderer& r, double width, double height, double alpha);

}  // namespace vexo
