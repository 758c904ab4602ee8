/*
 * Turns the fixture fields and drawn size of an entity into a shape and a material, and hands both
 * to the physics. Call it again after a change of scale or material, since the values are read
 * only here.
 */
#include "play/fixture.hpp"

#include <cmath>

#include "runtime/physics.hpp"
#include "platform/services.hpp"

namespace vexo {

std::vector<Point> rounded_edge_box_points(double w, double h) {
  // Each corner is cut by a sixth of the size: a 60 by 30 box loses 10 across and 5 down.
  return {{-w / 2, -h / 3}, {-w / 3, -h / 2}, {w / 3, -h / 2}, {w / 2, -h / 3},
          {w / 2, h / 3},   {w / 3, h / 2},   {-w / 3, h / 2}, {-w / 2, h / 3}};
}

void rebuild_body_fixture(Entity& e, FixtureFields& f, const FixtureRules& rules) {
  Physics& physics = e.services().physics();
  const std::string& kind = f.my_fixture_type;
  // Done before measuring, so that the height below follows the new scale.
  if (kind == "circle" && rules.circle_equal_scales) e.image_yscale = static_cast<double>(e.image_xscale);
  // A mirrored image has a negative scale, but a shape needs positive sizes.
  const double w = std::abs(e.display_width());
  const double h = std::abs(e.display_height());

  BodyShape shape;  // none: the body keeps no fixture
  if (kind == "box")
    shape = BodyShape::make_box(w, h);
  else if (kind == "circle")
    shape = BodyShape::make_circle(w / 2);
  else if (kind == "rounded_edge_box" && rules.rounded_edge_box)
    shape = BodyShape::make_polygon(rounded_edge_box_points(w, h));

  Material m;
  m.density = f.my_density;
  m.friction = f.my_set_friction;
  m.restitution = f.my_restitution;
  m.group = f.my_collision_group;
  m.linear_damping = f.my_linear_damping;
  m.angular_damping = f.my_angular_damping;
  // The entity's own id marks success; kNoFixture marks that none was set.
  f.my_fixture = physics.set_fixture(e, shape, m) ? e.id() : kNoFixture;
}

}  // namespace vexo
