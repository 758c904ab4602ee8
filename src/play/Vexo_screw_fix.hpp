#pragma once
// The screw pin: a static body that, a frame after it is made, holds the bricks it overlaps on
// a short rope with friction.
#include "play/fixture.hpp"
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_screw_fix : public vexo_tiles_emptyparent, public FixtureFields {
  VEXO_ENTITY(Vexo_screw_fix, vexo_tiles_emptyparent)
 public:
  static constexpr int kJoinTimer = 0;
  static constexpr double kHoldForce = 10000000;

  void on_create();
  void on_timer(int timer) override;
  void rebuild_fixture() override;


 private:
  void hold(EntityId body);
};

}  // namespace vexo
