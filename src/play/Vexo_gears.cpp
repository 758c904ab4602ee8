/*
 * Hangs every brick it overlaps on a motorised revolute joint at its own position. Creation only
 * builds the fixture and starts the timer; the joints are made when that fires, from the bricks
 * overlapping at that moment, so one arriving later is not picked up.
 */
#include "play/Vexo_gears.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Brick.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_gears, kFixtureKeys<Vexo_gears>)

namespace {
constexpr FixtureRules kGearRules{.rounded_edge_box = false, .circle_equal_scales = true};
}  // namespace

void Vexo_gears::on_create() {
  // The material comes first because the fixture is built from those fields.
  set_material("circle", 0, 0.2);
  rebuild_fixture();
  set_timer(kJoinTimer, 1);
}

void Vexo_gears::rebuild_fixture() { rebuild_body_fixture(*this, *this, kGearRules); }

void Vexo_gears::on_timer(int timer) {
  if (timer != kJoinTimer) return;
  Physics& physics = services().physics();
  std::vector<Entity*> found;
  scene().overlapping(*this, Vexo_Brick::static_type(), found);
  RevoluteJoint motor;
  motor.motor = true;
  motor.motor_speed = kMotorSpeed;
  motor.max_motor_torque = kMotorTorque;
  for (Entity* brick : found) physics.add_revolute(id(), brick->id(), x, y, motor);
}

}  // namespace vexo
