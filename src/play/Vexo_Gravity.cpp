#include "play/Vexo_Gravity.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "base/direction.hpp"
#include "platform/input.hpp"
#include "runtime/scene.hpp"
#include "platform/services.hpp"

namespace vexo {

VEXO_TYPE(Vexo_Gravity)

void Vexo_Gravity::on_left_held() {
  const Input& in = services().input();
  // +90 because rotation 0 points down, not right: gravity then points at the mouse.
  image_angle = std::fmod(point_direction(x, y, in.x(0), in.y(0)) + 90, 360.0);
}

void Vexo_Gravity::on_step() {
  const double a = degrees_to_radians(image_angle);
  scene().set_gravity(kStrength * std::sin(a), kStrength * std::cos(a));
}

}  // namespace vexo
