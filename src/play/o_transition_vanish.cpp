/*
 * Copies another entity's look, then changes it a little on each draw until the copy destroys
 * itself. The countdown runs in on_begin_draw, so its length is counted in draws.
 */
#include "play/o_transition_vanish.hpp"

#include "core/type_numbers.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_transition_vanish> kOTransitionVanishKeys[] = {
    {.member = VEXO_MEMBER(my_ticks2change)},
    {.member = VEXO_MEMBER(my_ticks2change_max)},
    {.member = VEXO_MEMBER(my_rotation)},
    {.member = VEXO_MEMBER(my_grow_x)},
    {.member = VEXO_MEMBER(my_grow_y)},
};

VEXO_TYPE(o_transition_vanish, kOTransitionVanishKeys)

void o_transition_vanish::on_create() { my_copy_from = id(); }

void o_transition_vanish::copy_appearance() {
  // A source equal to itself means none was chosen, and the look stays as it is.
  if (Entity* from = scene().find(my_copy_from); from && from != this) copy_appearance(*from);
}

void o_transition_vanish::copy_appearance(const Entity& from) {
  if (from.sprite_index < 0) return;
  sprite_index = static_cast<int>(from.sprite_index);
  image_index = from.image_index;
  image_xscale = static_cast<double>(from.image_xscale);
  image_yscale = static_cast<double>(from.image_yscale);
  image_angle = static_cast<double>(from.image_angle);
  image_blend = from.image_blend;
  image_alpha = from.image_alpha;
}

void o_transition_vanish::on_begin_draw() {
  image_angle += my_rotation;
  image_xscale *= my_grow_x;
  image_yscale *= my_grow_y;
  --my_ticks2change;
  // With both counts at 30 the first draw gives 29/30 and the fifteenth 0.5, whatever alpha was
  // copied. A maximum of 0 gives alpha 0 instead of a division by zero.
  image_alpha = my_ticks2change_max != 0 ? static_cast<double>(my_ticks2change) / my_ticks2change_max : 0;
  if (my_ticks2change < 1) scene().destroy(*this);
}

}  // namespace vexo
