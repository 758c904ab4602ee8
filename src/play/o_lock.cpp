/*
 * Sets or clears my_locked on the bodies a lock or key overlaps, then destroys the spent tile when
 * a one-frame timer fires.
 */
#include "play/o_lock.hpp"

#include "core/type_numbers.hpp"
#include "platform/random.hpp"
#include "platform/services.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(o_lock)
VEXO_TYPE(o_lock_key)

void o_lock::on_step() {
  // The cast holds because the search is limited to this type; a null result stays null and is
  // caught below.
  auto* body = static_cast<Vexo_parent_blocking*>(
      scene().first_overlapping(*this, Vexo_parent_blocking::static_type()));
  if (!body || body->my_locked) return;  // over a locked body it waits
  body->my_locked = true;
  set_timer(kGoneTimer, 1);
}

void o_lock::on_timer(int timer) {
  if (timer == kGoneTimer) scene().destroy(*this);
}

void o_lock_key::on_step() {
  Random& r = services().random();
  bool unlocked = false;
  scene().for_each<Vexo_parent_blocking_lockable>([&](Vexo_parent_blocking_lockable& body) {
    // A fresh jitter per body.
    const double jx = x + r.range(-kJitter, kJitter);
    const double jy = y + r.range(-kJitter, kJitter);
    if (body.my_locked && Scene::areas_overlap_at(*this, jx, jy, body)) {
      // The loop goes on after a match, so one key can open several bodies in the same step.
      body.my_locked = false;
      unlocked = true;
    }
  });
  // A key that opened nothing stays and tries again next step with new jitter.
  if (unlocked) set_timer(kGoneTimer, 1);
}

void o_lock_key::on_timer(int timer) {
  if (timer == kGoneTimer) scene().destroy(*this);
}

}  // namespace vexo
