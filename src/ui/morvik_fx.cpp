#include "ui/morvik_fx.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(morvik_fx, type_number::morvik_fx, "morvik_fx", "spr_morvik_fx")

void morvik_fx::on_step() {
  --my_tick;
  const double rad = degrees_to_radians(my_direction);
  x += my_v * std::sin(rad);
  y += my_v * std::cos(rad);
  if (my_tick < 1) {
    scene().destroy(*this);
    return;
  }
  ++my_appear_count;
  if (my_appear_in_max > 0) {
    image_alpha = static_cast<double>(my_appear_count) / my_appear_in_max;
  } else if (my_disappear_in_max > 0) {
    image_alpha = static_cast<double>(my_disappear_in_max - my_appear_count) / my_disappear_in_max;
  }
  if (++my_growshrink_in_max > 0) {
    image_xscale = image_xscale * my_growshrink_amount_mult + my_growshrink_amount_plus;
    image_yscale = image_yscale * my_growshrink_amount_mult + my_growshrink_amount_plus;
  }
}

void morvik_fx::fields(FieldList<morvik_fx>& f) {
  f.add("my_direction", &morvik_fx::my_direction);
  f.add("my_v", &morvik_fx::my_v);
  f.add("my_tick", &morvik_fx::my_tick);
  f.add("my_appear_count", &morvik_fx::my_appear_count);
  f.add("my_appear_in_max", &morvik_fx::my_appear_in_max);
  f.add("my_disappear_in_max", &morvik_fx::my_disappear_in_max);
  f.add("my_growshrink_in_max", &morvik_fx::my_growshrink_in_max);
  f.add("my_growshrink_amount_mult", &morvik_fx::my_growshrink_amount_mult);
  f.add("my_growshrink_amount_plus", &morvik_fx::my_growshrink_amount_plus);
}

}  // namespace vexo
