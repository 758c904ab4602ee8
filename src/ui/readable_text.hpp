#pragma once
// Text that stays readable over any background, light or dark: a dark rim one pixel wide is
// drawn around the letters first.
#include <string_view>

#include "platform/renderer.hpp"

namespace vexo {

void draw_readable_text(Renderer& r, double x, double y, std::string_view text, std::string_view font, int colour,
                        double alpha, double scale = 1, HAlign h = HAlign::left, VAlign v = VAlign::top);

// The whole room darkened, for what is drawn over a paused game.
void draw_dimmed_room(Renderer& r, double width, double height, double alpha);

}  // namespace vexo
