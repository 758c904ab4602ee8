#pragma once
// Static bodies that act on the bricks they overlap, once, a frame after they are made: the
// screw pin holds them on a short rope with friction, the gear turns them with a motor.
#include "play/fixture.hpp"
#include "play/tiles.hpp"

namespace vexo {

class Vexo_screw_fix : public vexo_tiles_emptyparent, public FixtureFields {
  VEXO_ENTITY(Vexo_screw_fix, vexo_tiles_emptyparent)
 public:
  static constexpr int kJoinTimer = 0;
  static constexpr double kHoldForce = 10000000;

  void on_create();
  void on_timer(int timer) override;
  void rebuild_fixture() override;

  static void fields(FieldList<Vexo_screw_fix>& f);

 private:
  void hold(EntityId body);
};

class Vexo_gears : public vexo_tiles_emptyparent, public FixtureFields {
  VEXO_ENTITY(Vexo_gears, vexo_tiles_emptyparent)
 public:
  static constexpr int kJoinTimer = 0;
  static constexpr double kMotorSpeed = 5;
  static constexpr double kMotorTorque = 100000;

  void on_create();
  void on_timer(int timer) override;
  void rebuild_fixture() override;

  static void fields(FieldList<Vexo_gears>& f);
};

}  // namespace vexo
