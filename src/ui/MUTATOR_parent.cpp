/*
 * Each mutator keeps its owner as an id, not a pointer, and looks it up afresh in every begin
 * step, so an owner that has been destroyed just stops the work. Creation fills the id once, and
 * only when my_find_owner_by_collision is set. The two subclasses then work in opposite
 * directions: one writes to its owner's position and angle, the other copies the owner's placement
 * onto itself.
 */
#include "ui/MUTATOR_parent.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<MUTATOR_parent> kMutatorParentKeys[] = {
    {.member = VEXO_MEMBER(my_find_owner_by_collision)},
    {.member = VEXO_MEMBER(my_active)},
    // Given by type name; "" means any type.
    {.field = "my_type_4_collision",
     .show =
         [](const MUTATOR_parent& m) {
           // Null and Entity's own type both show as "", which assigning turns back into Entity's
           // type.
           return m.my_type_4_collision && m.my_type_4_collision != &Entity::static_type() ? m.my_type_4_collision->name
                                                                                             : std::string();
         },
     .assign =
         [](MUTATOR_parent& m, std::string_view name) {
           const TypeInfo* t = name.empty() ? &Entity::static_type() : TypeRegistry::find(name);
           // An unknown name is refused and the former type stays.
           if (!t) return false;
           m.my_type_4_collision = t;
           return true;
         }},
};

VEXO_TYPE(MUTATOR_parent, kMutatorParentKeys)
VEXO_TYPE(MUTATOR_wiggle_in_water)
VEXO_TYPE(MUTATOR_click_4_nextroom)

namespace {
double now_ms(const Entity& e) { return e.services().clock().now_ms(); }
}  // namespace

void MUTATOR_parent::on_create() {
  if (my_find_owner_by_collision) find_owner();
}

void MUTATOR_parent::find_owner() {
  // An owner that still exists is kept; a stale id is replaced.
  if (scene().exists(my_owner)) return;
  const TypeInfo& type = my_type_4_collision ? *my_type_4_collision : Entity::static_type();
  Entity* nearest = scene().nearest(type, x, y, this);
  my_owner = nearest ? nearest->id() : kNoone;
}

Entity* MUTATOR_parent::working_owner() const { return my_active ? scene().find(my_owner) : nullptr; }

void MUTATOR_wiggle_in_water::on_begin_step() {
  Entity* owner = working_owner();
  if (!owner) return;
  const double t = now_ms(*this);
  // Small steps that add up to a slow bob.
  owner->y += std::sin(t / 2000) / 5;
  // The owner's position shifts the phase, so owners in different places rock out of step, within
  // 5 degrees each way.
  owner->image_angle = 5 * std::cos(t / 2000 + owner->x + owner->y / 10);
}

void MUTATOR_click_4_nextroom::on_begin_step() {
  Entity* owner = working_owner();
  if (!owner) return;
  const double w = sprite_width(), h = sprite_height();
  // Avoids dividing by zero; the old scale then stays. A width of 32 under an owner drawn 96 wide
  // gives scale 3.
  if (w > 0 && h > 0) {
    image_xscale = owner->display_width() / w;
    image_yscale = owner->display_height() / h;
  }
  x = static_cast<double>(owner->x);
  y = static_cast<double>(owner->y);
  image_angle = static_cast<double>(owner->image_angle);
}

void MUTATOR_click_4_nextroom::on_left_release() { scene().goto_next_room(); }

}  // namespace vexo
