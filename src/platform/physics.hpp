#pragma once
// The physics world as the runtime sees it. The Box2D adapter and test doubles implement it.
#include <utility>
#include <vector>

namespace vexo {

class Scene;
using EntityId = int;

class Physics {
 public:
  virtual ~Physics() = default;
  virtual void set_gravity(double gx, double gy) {}
  // Advances one frame and writes each body's pose into its entity.
  virtual void step(Scene& scene) {}
  // Pairs of entities whose bodies touch after the last step.
  virtual void touching(std::vector<std::pair<EntityId, EntityId>>& out) {}
  // The entity is gone (destroyed or left behind by a room change): its body and joints go too.
  virtual void entity_removed(EntityId id) {}
  // Deactivated entities take their bodies out of the simulation until activated again.
  virtual void entity_activated(EntityId id, bool active) {}
};

class NullPhysics : public Physics {};

}  // namespace vexo
