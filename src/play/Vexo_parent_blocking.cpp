/*
 * Keeps the links, spikes and spike joints of blocking bodies. A right-release message toggles
 * my_spikes_on; while it is set, the end-step hook joins whatever touches the body. Links arrive
 * in link2 and move to link2_list when drawn. needed_hooks() leaves out hooks with nothing to do,
 * so a change to the conditions in idle_hooks() must match the tracked fields. my_joint_list and
 * joint_partners_ run in parallel and must grow and empty together.
 */
#include "play/Vexo_parent_blocking.hpp"

#include <algorithm>

#include "core/type_numbers.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/o_transition_vanish.hpp"
#include "play/pause.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_parent_blocking> kVexoParentBlockingKeys[] = {
    {.member = VEXO_MEMBER(my_locked)},
    {.member = VEXO_MEMBER(my_spikes_on)},
    {.member = VEXO_MEMBER(my_WRAP_type)},
};

VEXO_TYPE(Vexo_parent_blocking, kVexoParentBlockingKeys)
VEXO_TYPE(Vexo_parent_blocking_lockable)

namespace {


// The heart a removed body returns to: the only one, or the one nearest a random point.
o_herz* choose_heart(Scene& scene) {
  const int hearts = scene.count<o_herz>();
  if (hearts == 0) return nullptr;
  if (hearts == 1) return scene.first<o_herz>();
  // Hearts are weighted by the area around them: one that is nearest to three quarters of the room
  // is chosen about three times in four.
  Random& r = scene.services().random();
  const double px = r.below(scene.room_width());
  const double py = r.below(scene.room_height());
  return scene.nearest<o_herz>(px, py);
}

}  // namespace

void Vexo_parent_blocking::on_create() {
  my_WRAP_type = placeholder_of(type(), my_WRAP_type);
  link2_list.clear();
  link2 = kNoone;
  my_locked = false;
  my_spikes = kNoone;
  my_spikes_on = false;
  my_joint_list.clear();
  my_data4user_event_0.clear();
  my_id4user_event_0 = kNoone;
}

void Vexo_parent_blocking::on_destroy() {
  Scene& s = scene();
  // A body removed exactly on the chosen heart gets no copy, and neither does one in a room
  // without hearts.
  if (o_herz* heart = choose_heart(s); heart && (heart->x != x || heart->y != y)) {
    const double xs = image_xscale, ys = image_yscale, angle = image_angle, alpha = image_alpha;
    const int tint = image_blend;
    const bool locked = my_locked;
    Entity& copy = s.create(type(), heart->x, heart->y, [&](Entity& c) {
      c.image_xscale = xs;
      c.image_yscale = ys;
      c.image_angle = angle;
      c.image_blend = tint;
      c.image_alpha = alpha;
    });
    copy.image_blend = tint;
    // Set on the finished copy, because on_create() resets my_locked to false.
    static_cast<Vexo_parent_blocking&>(copy).my_locked = locked;
  }
  // Without a sprite there is no appearance to copy, so no vanishing entity is made.
  if (sprite_index >= 0) {
    auto& vanish = s.create<o_transition_vanish>(x, y, [&](o_transition_vanish& v) { v.depth = depth; });
    vanish.my_copy_from = id();
    vanish.copy_appearance(*this);
  }
  link2_list.clear();
  my_joint_list.clear();
  joint_partners_.clear();
}

void Vexo_parent_blocking::update_spikes() {
  if (my_spikes == kNoone) return;
  Entity* spikes = scene().find(my_spikes);
  if (!spikes) return;
  // Spikes are fitted to the body's drawn size, 1.4 times it when extended: a body 64 wide with a
  // spike sprite 32 wide gives scale 2, or 2.8. The size tests below prevent a division by zero.
  const double k = my_spikes_on ? 1.4 : 1.0;
  if (spikes->sprite_width() > 0) spikes->image_xscale = k * display_width() / spikes->sprite_width();
  if (spikes->sprite_height() > 0) spikes->image_yscale = k * display_height() / spikes->sprite_height();
  spikes->image_angle = static_cast<double>(image_angle);
  spikes->x = static_cast<double>(x);
  spikes->y = static_cast<double>(y);
}

void Vexo_parent_blocking::on_step() { update_spikes(); }

std::uint32_t Vexo_parent_blocking::idle_hooks() const {
  std::uint32_t idle = 0;
  if (my_spikes == kNoone) idle |= hook_bit(HookKind::step);
  if (!my_spikes_on || my_spikes == kNoone) idle |= hook_bit(HookKind::end_step);
  if (link2 == kNoone && link2_list.empty()) idle |= hook_bit(HookKind::end_draw);
  return idle;
}

std::uint32_t Vexo_parent_blocking::needed_hooks() const {
  // A type below this one that answers a hook itself needs it as always.
  return type().hooks & ~(idle_hooks() & ~hooks_declared_below(static_type()));
}

void draw_lines_to(const Entity& from, const std::vector<EntityId>& links) {
  if (links.empty()) return;
  Renderer& r = from.services().renderer();
  for (EntityId id : links)
    if (Entity* other = from.scene().find(id))
      r.draw_line({.x1 = from.x, .y1 = from.y, .x2 = other->x, .y2 = other->y});
}

void Vexo_parent_blocking::draw_link_lines() {
  if (link2 != kNoone && scene().exists(link2)) {
    // The list is filled before link2 is cleared: link2 is tracked, and in the other order
    // needed_hooks() could find no links at all and drop the end-draw hook.
    link2_list.push_back(link2);
    link2 = kNoone;
  }
  draw_lines_to(*this, link2_list);
}

void Vexo_parent_blocking::on_end_draw() { draw_link_lines(); }

void Vexo_parent_blocking::on_end_step() {
  // The flag can outlast the spikes, so the entity itself is checked too.
  if (!my_spikes_on || !scene().exists(my_spikes)) return;
  Physics& physics = services().physics();
  physics.touching_of(id(), touching_);
  for (EntityId other : touching_) join_by_spikes(other);
}

void Vexo_parent_blocking::join_by_spikes(EntityId other) {
  if (!scene().exists(other)) return;
  // Bodies already in the link list get no spike joint on top.
  if (std::find(link2_list.begin(), link2_list.end(), other) != link2_list.end()) return;
  Physics& physics = services().physics();
  // Index i names the same pair in both vectors. A partner whose joint has since gone does not
  // count, so it can be joined again.
  for (std::size_t i = 0; i < joint_partners_.size(); ++i)
    if (joint_partners_[i] == other && physics.joint_exists(my_joint_list[i])) return;
  RevoluteJoint locked_angle;
  locked_angle.limit = true;
  const JointId joint = physics.add_revolute(id(), other, x, y, locked_angle);
  // A failed joint is not recorded, which keeps the vectors in step and lets the next end step try
  // again while contact lasts.
  if (joint == kNoJoint) return;
  my_joint_list.push_back(joint);
  joint_partners_.push_back(other);
}

void Vexo_parent_blocking::handle_pointer_message() {
  if (physics_pause_flag(scene())) return;
  if (my_data4user_event_0 != pointer_message::right_released) return;
  my_spikes_on = !my_spikes_on;
  // Retracting the spikes removes their joints. Both vectors are emptied, so the same bodies can
  // be joined afresh at the next extension.
  if (!my_spikes_on && !my_joint_list.empty()) {
    for (JointId j : my_joint_list) services().physics().remove_joint(j);
    my_joint_list.clear();
    joint_partners_.clear();
  }
}

void Vexo_parent_blocking_lockable::on_create() { my_locked = false; }

}  // namespace vexo
