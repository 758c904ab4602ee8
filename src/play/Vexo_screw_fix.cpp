#include "play/Vexo_screw_fix.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_screw_fix, kFixtureKeys<Vexo_screw_fix>)

namespace {
constexpr FixtureRules kPinRules{.rounded_edge_box = false, .circle_equal_scales = false};

bool has_fixture(const Entity& e) { return e.services().physics().has_fixture(e.id()); }
}  // namespace

void Vexo_screw_fix::on_create() {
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
  for (Entity* e : found)
    if (has_fixture(*e)) held.push_back(e->id());
  found.clear();
  s.entities_at(Vexo_GrabAction::static_type(), x, y, found);
  for (Entity* e : found)
    if (has_fixture(*e)) held.push_back(e->id());
  for (EntityId body : held) hold(body);
}

}  // namespace vexo
