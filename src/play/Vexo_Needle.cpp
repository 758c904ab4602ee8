/*
 * Links two bricks with a revolute joint while the needle is dragged over them. Each held step
 * that follows the mouse checks the brick under the needle, and o1 and o2 keep the ids until both
 * are there. The end of the drag, noticed in on_end_draw, empties them, so half a pair does not
 * carry over.
 */
#include "play/Vexo_Needle.hpp"

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_Needle, kToolDragKeys<Vexo_Needle>)

namespace {
const ToolHomeRegistrar kHome{&Vexo_Needle::static_type, &distance_from_home<Vexo_Needle>};
}  // namespace

void Vexo_Needle::on_create() {
  start_at_home(*this);
  o1 = o2 = kNoone;
}

void Vexo_Needle::on_left_held() {
  if (!follow_held_mouse(*this)) return;
  collect_and_join();
}

void Vexo_Needle::collect_and_join() {
  Scene& s = scene();
  Vexo_Brick* brick = s.first_at<Vexo_Brick>(x, y);
  const EntityId under = brick ? brick->id() : kNoone;
  // After a join on brick B, B stays barred while the needle is over it; empty ground or another
  // brick lifts the bar.
  if (under != just_joined_) just_joined_ = kNoone;
  if (brick && under != just_joined_ && under != o1 && under != o2) {
    if (o1 == kNoone) {
      o1 = under;
    } else if (o2 == kNoone) {
      o2 = under;
    }
  }
  // Looked up afresh by id, so a brick destroyed since it was collected gives no join and costs no
  // charge.
  auto* first = s.find<Vexo_Brick>(o1);
  auto* second = s.find<Vexo_Brick>(o2);
  if (!first || !second || my_charges == 0) return;
  spend_charge();
  RevoluteJoint rigid;
  rigid.limit = true;
  services().physics().add_revolute(first->id(), second->id(), first->x, first->y, rigid);
  first->link2 = second->id();
  second->link2 = first->id();
  just_joined_ = under;
  o1 = o2 = kNoone;
  x = org_x;
  y = org_y;
  if (my_charges == 0) s.destroy(*this);
}

void Vexo_Needle::on_end_draw() {
  if (my_charges > -1) draw_charges(*this);
  if (drag_just_ended(*this)) {
    o1 = o2 = kNoone;
    just_joined_ = kNoone;
    my_active = false;
  }
  place(*this);
}

}  // namespace vexo
