#include "play/o_transition_vanish.hpp"

#include "core/type_numbers.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(o_transition_vanish)

void o_transition_vanish::on_create() { my_copy_from = id(); }

void o_transition_vanish::copy_appearance() {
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
  image_alpha = my_ticks2change_max != 0 ? static_cast<double>(my_ticks2change) / my_ticks2change_max : 0;
  if (my_ticks2change < 1) scene().destroy(*this);
}

void o_transition_vanish::fields(FieldList<o_transition_vanish>& f) {
  f.add("my_ticks2change", &o_transition_vanish::my_ticks2change);
  f.add("my_ticks2change_max", &o_transition_vanish::my_ticks2change_max);
  f.add("my_rotation", &o_transition_vanish::my_rotation);
  f.add("my_grow_x", &o_transition_vanish::my_grow_x);
  f.add("my_grow_y", &o_transition_vanish::my_grow_y);
}

}  // namespace vexo
