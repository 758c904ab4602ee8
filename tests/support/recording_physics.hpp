#pragma once
// Test double: a world that moves nothing but remembers every fixture, force and joint asked
// for, so play tests can check what bodies and mechanisms ask of the physics.
#include <map>
#include <vector>

#include "runtime/physics.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class RecordingPhysics : public NullPhysics {
 public:
  struct Fixture {
    BodyShape shape;
    Material material;
  };
  struct Force {
    EntityId id;
    double fx, fy;
  };
  struct Rope {
    EntityId a, b;
    double length;
  };
  struct Revolute {
    EntityId a, b;
    double x, y;
    bool limit;
    double lower, upper;
    bool motor;
  };
  struct Friction {
    EntityId a, b;
    double max_force, max_torque;
    bool operator==(const Friction&) const = default;
  };

  // The last fixture of each entity; one of shape none stands for a body without a fixture.
  bool set_fixture(Entity& e, const BodyShape& shape, const Material& m) override {
    fixtures[e.id()] = {shape, m};
    return shape.kind != BodyShape::none;
  }
  bool has_fixture(EntityId id) const override {
    const auto it = fixtures.find(id);
    return it != fixtures.end() && it->second.shape.kind != BodyShape::none;
  }
  void apply_force(EntityId id, double fx, double fy, double, double) override { forces.push_back({id, fx, fy}); }
  JointId add_revolute(EntityId a, EntityId b, double x, double y, const RevoluteJoint& j) override {
    revolutes.push_back({a, b, x, y, j.limit, j.lower, j.upper, j.motor});
    return static_cast<JointId>(revolutes.size());
  }
  JointId add_rope(EntityId a, EntityId b, double, double, double, double, double length) override {
    ropes.push_back({a, b, length});
    return static_cast<JointId>(ropes.size());
  }
  JointId add_friction(EntityId a, EntityId b, double, double, double max_force, double max_torque) override {
    frictions.push_back({a, b, max_force, max_torque});
    return static_cast<JointId>(frictions.size());
  }

  // The sum of the forces on one entity since the list was last cleared.
  Point force_on(EntityId id) const {
    Point sum;
    for (const Force& f : forces)
      if (f.id == id) sum = {sum.x + f.fx, sum.y + f.fy};
    return sum;
  }

  std::map<EntityId, Fixture> fixtures;
  std::vector<Force> forces;
  std::vector<Rope> ropes;
  std::vector<Revolute> revolutes;
  std::vector<Friction> frictions;
};

}  // namespace vexo
