/*
 * Default teleports, which change the entity's own fields and touch no body.
 */
#include "runtime/physics.hpp"

#include "runtime/entity.hpp"

namespace vexo {

void Physics::set_position(Entity& e, double x, double y) {
  e.x = x;
  e.y = y;
}

// Subtracting from 0.0 turns a zero rotation into 0.0, where a plain minus sign would give -0.0.
void Physics::set_rotation(Entity& e, double degrees_clockwise) { e.image_angle = 0.0 - degrees_clockwise; }

}  // namespace vexo
