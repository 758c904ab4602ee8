#pragma once
// Random points inside an entity's drawn image area, for the sparks of field objects.
#include "base/point.hpp"

namespace vexo {

class Entity;
class Random;

// A point uniform inside the entity's image area (scaled and rotated with it); its position when
// it has no image.
Point random_point_in_area(const Entity& e, Random& random);

}  // namespace vexo
