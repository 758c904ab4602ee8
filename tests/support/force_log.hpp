#pragma once
// Test double: physics that only remembers the forces asked for, in order; the test clears them.
#include <vector>

#include "platform/physics.hpp"

namespace vexo {

class ForceLog : public NullPhysics {
 public:
  struct Force {
    EntityId id;
    double fx, fy;
  };
  void apply_force(EntityId id, double fx, double fy, double, double) override { forces.push_back({id, fx, fy}); }
  std::vector<Force> forces;
};

}  // namespace vexo
