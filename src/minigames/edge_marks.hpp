#pragma once
// What aliens and their shots share: a colour that follows the height, and the marks on the
// room's top and right edges that show each one's column and row.
#include "runtime/entity.hpp"

namespace vexo {

// The hue colour of (y / 5) modulo 255, fraction kept.
int height_colour(double y);

// A 10-pixel tick at (x, 0)-(x, 10) and one at (room width - 10, y)-(room width, y).
void draw_edge_marks(const Entity& e, int colour);

// A delay drawn uniformly from 0 up to `seconds`, in whole frames, at least one.
int random_delay_frames(Entity& e, double seconds);

}  // namespace vexo
