#pragma once
// Sticks placed in built-in rooms that act once on what lies under their two ends and then go:
// the link stick joins the two bodies at its ends.
#include "runtime/entity.hpp"
#include "base/point.hpp"

namespace vexo {

// The ends of a stick: half its drawn width from its position, along its rotation.
struct StickEnds {
  Point e1, e2;
};
StickEnds stick_ends(const Entity& stick);

class Vexo_link_joint : public Entity {
  VEXO_ENTITY(Vexo_link_joint, Entity)
 public:
  static constexpr int kJoinTimer = 0;

  void on_create();
  void on_timer(int timer) override;

 private:
  void join_ends();
};

}  // namespace vexo
