/*
 * Picks a random point by adding random fractions of the two image edges that leave corner 0.
 */
#include "play/area_point.hpp"

#include "platform/random.hpp"
#include "runtime/image_area.hpp"
#include "runtime/scene.hpp"

namespace vexo {

Point random_point_in_area(const Entity& e, Random& random) {
  ImageArea a;
  const double u = random.unit(), v = random.unit();
  if (!image_area(e, a)) return {e.x, e.y};
  // With u = v = 0.5 this is the middle of the image.
  return {a.x[0] + u * (a.x[1] - a.x[0]) + v * (a.x[3] - a.x[0]), a.y[0] + u * (a.y[1] - a.y[0]) + v * (a.y[3] - a.y[0])};
}

}  // namespace vexo
