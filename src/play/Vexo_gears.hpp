#pragma once
// The gear: a static body that, a frame after it is made, turns the bricks it overlaps with a
// motor.
#include "play/fixture.hpp"
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_gears : public vexo_tiles_emptyparent, public FixtureFields {
  VEXO_ENTITY(Vexo_gears, vexo_tiles_emptyparent)
 public:
  static constexpr int kJoinTimer = 0;
  static constexpr double kMotorSpeed = 5;
  static constexpr double kMotorTorque = 100000;

  void on_create();
  void on_timer(int timer) override;
  void rebuild_fixture() override;
};

}  // namespace vexo
