#pragma once
// The fixture fields of the bodies that build their own fixture, and the one builder they share.
#include <string>
#include <vector>

#include "runtime/entity.hpp"
#include "base/point.hpp"

namespace vexo {

inline constexpr int kNoFixture = -4;

struct FixtureFields {
  virtual ~FixtureFields() = default;
  // Binds a fresh fixture to the drawn size; whoever changes a body's scale from outside (the
  // placeholders at play start) calls it.
  virtual void rebuild_fixture() = 0;

  EntityId my_fixture = kNoFixture;  // handle of the bound fixture
  std::string my_fixture_type = "box";
  double my_density = 0;
  double my_restitution = 0.1;
  int my_collision_group = 1;
  double my_linear_damping = 0.1;
  double my_angular_damping = 0.1;
  double my_set_friction = 0.2;

  // Sets the whole material at once; restitution, group and damping are the same for every body.
  void set_material(std::string shape, double density, double friction) {
    my_fixture_type = std::move(shape);
    my_density = density;
    my_set_friction = friction;
    my_restitution = 0.1;
    my_collision_group = 1;
    my_linear_damping = 0.1;
    my_angular_damping = 0.1;
  }
};

// What a type's builder knows: the eight-point cut-corner box, and whether a circle forces the
// vertical scale to the horizontal one.
struct FixtureRules {
  bool rounded_edge_box = false;
  bool circle_equal_scales = true;
};

// Removes the entity's fixture and binds a new one from the fields and the drawn size. An unknown
// shape leaves the body without a fixture.
void rebuild_body_fixture(Entity& e, FixtureFields& f, const FixtureRules& rules);

// The cut-corner box of drawn size w by h, clockwise on screen.
std::vector<Point> rounded_edge_box_points(double w, double h);

// The fixture fields' rows, which each body type gives after its own.
template <class Self>
constexpr Key<Self> kFixtureKeys[] = {
    {.member = VEXO_MEMBER(my_fixture_type)},   {.member = VEXO_MEMBER(my_density)},
    {.member = VEXO_MEMBER(my_restitution)},    {.member = VEXO_MEMBER(my_collision_group)},
    {.member = VEXO_MEMBER(my_linear_damping)}, {.member = VEXO_MEMBER(my_angular_damping)},
    {.member = VEXO_MEMBER(my_set_friction)},
};

}  // namespace vexo
