/*
 * Works out the two end points of a stick, looks up a blocking body under each and joins the pair,
 * with a rope if a ring lies at either end and with an angle-limited revolute joint otherwise. The
 * stick is destroyed after its one attempt, whether or not a joint came of it.
 */
#include "play/Vexo_link_joint.hpp"

#include "core/type_numbers.hpp"
#include "runtime/physics.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_link_joint)

StickEnds stick_ends(const Entity& stick) {
  // A sprite 64 wide at scale 2 gives r = 64, so at angle 0 the ends lie 64 either side of x.
  const double r = stick.sprite_width() / 2 * stick.image_xscale;
  const double dx = lengthdir_x(r, stick.image_angle), dy = lengthdir_y(r, stick.image_angle);
  return {{stick.x + dx, stick.y + dy}, {stick.x - dx, stick.y - dy}};
}

// A frame late, so that the bodies placed after the stick in the room exist.
void Vexo_link_joint::on_create() { set_timer(kJoinTimer, 1); }

void Vexo_link_joint::on_timer(int timer) {
  if (timer != kJoinTimer) return;
  join_ends();
  scene().destroy(*this);
}

void Vexo_link_joint::join_ends() {
  Scene& s = scene();
  const StickEnds ends = stick_ends(*this);
  auto* first = s.first_at<Vexo_parent_blocking>(ends.e1.x, ends.e1.y);
  auto* second = s.first_at<Vexo_parent_blocking>(ends.e2.x, ends.e2.y);
  // An end over nothing, or both ends on one body, makes no joint.
  if (!first || !second || first == second) return;
  // A ring swings on its link; everything else is held rigidly.
  const bool at_ring =
      s.first_at<Vexo_MetalRing>(ends.e1.x, ends.e1.y) || s.first_at<Vexo_MetalRing>(ends.e2.x, ends.e2.y);
  if (at_ring) {
    make_ring_rope(*first, second->id());
  } else {
    RevoluteJoint rigid;
    rigid.limit = true;
    services().physics().add_revolute(first->id(), second->id(), first->x, first->y, rigid);
  }
  // Each body stores the other's id; draw_link_lines() later moves it into link2_list.
  first->link2 = second->id();
  second->link2 = first->id();
}

}  // namespace vexo
