#pragma once
// The texts of a level room (its title, its hints, what the countdown counts) keep clear of the
// pieces: the bodies, their zones, the field objects and mechanisms.
#include <vector>

#include "platform/renderer.hpp"
#include "runtime/image_area.hpp"
#include "base/point.hpp"

namespace vexo {

class Entity;
class Scene;

// The box a text drawn so covers, measured in its font.
AreaBounds text_bounds(Renderer& r, const TextDraw& d);
bool bounds_meet(const AreaBounds& a, const AreaBounds& b);

// A piece of the puzzle: drawn in the room, and not a button, a text, the pointer, the countdown
// or a passing effect.
bool is_piece(const Entity& e);
// The boxes of every piece as it stands; a zone's reaches as far as it bobs.
void piece_bounds(Scene& scene, std::vector<AreaBounds>& out);

// The place for the centre of a text of this size nearest (x, y), rather sideways than down, where
// it meets none of the boxes and stays in the room; (x, y) itself when there is none.
Point free_place(const std::vector<AreaBounds>& avoid, double x, double y, double width, double height,
                 double room_width, double room_height);

}  // namespace vexo
