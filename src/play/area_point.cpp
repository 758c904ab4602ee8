#include "play/area_point.hpp"

#include "platform/random.hpp"
#include "runtime/scene.hpp"

namespace vexo {

Point random_point_in_area(const Entity& e, Random& random) {
  double cx[4], cy[4];
  const double u = random.unit(), v = random.unit();
  if (!image_area_corners(e, cx, cy)) return {e.x, e.y};
  // Corners 0-1 run along the image's width, 0-3 along its height.
  return {cx[0] + u * (cx[1] - cx[0]) + v * (cx[3] - cx[0]), cy[0] + u * (cy[1] - cy[0]) + v * (cy[3] - cy[0])};
}

}  // namespace vexo
