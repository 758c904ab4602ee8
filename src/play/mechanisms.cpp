/*
 * Joins two kinds of body to the bricks they overlap at the moment a timer fires. Creation sets
 * the material before it builds the fixture, because the builder reads those fields, and then
 * starts the one-frame timer. The timer handler gathers the overlapped bodies and adds joints
 * anchored at the mechanism's own position. Nothing here starts the timer again, so a brick that
 * arrives later is not joined.
 */
#include "play/mechanisms.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "platform/physics.hpp"
#include "runtime/scene.hpp"
#include "platform/services.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/bricks.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(Vexo_screw_fix, type_number::Vexo_screw_fix, "Vexo_screw_fix", "spr_Vexo_screw_fix")
VEXO_DEFINE_TYPE(Vexo_gears, type_number::Vexo_gears, "Vexo_gears", "spr_Vexo_gears")

namespace {
// The pin may keep a vertical scale of its own; the gear's is forced to the horizontal one.
constexpr FixtureRules kPinRules{.rounded_edge_box = false, .circle_equal_scales = false};
constexpr FixtureRules kGearRules{.rounded_edge_box = false, .circle_equal_scales = true};

bool has_fixture(const Entity& e) {
  const Physics& physics = e.services().physics();
  return physics.has_fixture(e.id());
}
}  // namespace

// ---- screw pin

void Vexo_screw_fix::on_create() {
  my_WRAP_type = type_number::WRAP_Vexo_screw_fix;
  set_material("circle", 0, 0.2);
  rebuild_fixture();
  set_timer(kJoinTimer, 1);
}

void Vexo_screw_fix::rebuild_fixture() { rebuild_body_fixture(*this, *this, kPinRules); }

void Vexo_screw_fix::hold(EntityId body) {
  Physics& physics = services().physics();
  // A rope of length 1 between two anchors at the pin: the body swings about the pin; the
  // friction keeps it from sliding along the rope's slack.
  physics.add_rope(id(), body, x, y, x, y, 1);
  physics.add_friction(id(), body, x, y, kHoldForce, 0);
}

void Vexo_screw_fix::on_timer(int timer) {
  if (timer != kJoinTimer) return;
  Scene& s = scene();
  std::vector<Entity*> found;
  s.overlapping(*this, Vexo_Brick::static_type(), found);
  std::vector<EntityId> held;
  // Ids are copied out here because found is emptied and reused for the second search. A body
  // without a fixture is passed over.
  for (Entity* e : found)
    if (has_fixture(*e)) held.push_back(e->id());
  found.clear();
  // Bricks count by overlap with the pin's image, grab actions by the single point at the pin's
  // position.
  s.entities_at(Vexo_GrabAction::static_type(), x, y, found);
  for (Entity* e : found)
    if (has_fixture(*e)) held.push_back(e->id());
  for (EntityId body : held) hold(body);
}

void Vexo_screw_fix::fields(FieldList<Vexo_screw_fix>& f) { add_fixture_fields(f); }

// ---- gears

void Vexo_gears::on_create() {
  my_WRAP_type = type_number::WRAP_Vexo_gears;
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
  // One motor description serves all the bricks, but each gets its own joint, turning about the
  // gear's position.
  RevoluteJoint motor;
  motor.motor = true;
  motor.motor_speed = kMotorSpeed;
  motor.max_motor_torque = kMotorTorque;
  for (Entity* brick : found) physics.add_revolute(id(), brick->id(), x, y, motor);
}

void Vexo_gears::fields(FieldList<Vexo_gears>& f) { add_fixture_fields(f); }

}  // namespace vexo
