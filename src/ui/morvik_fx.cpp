/*
 * Each step counts the remaining life down, moves the image, and then either destroys it or
 * updates its opacity and scale. The fade-in has priority: the fade-out applies only when no
 * fade-in length is set.
 */
#include "ui/morvik_fx.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<morvik_fx> kMorvikFxKeys[] = {
    {.member = VEXO_MEMBER(my_direction)},
    {.member = VEXO_MEMBER(my_v)},
    {.member = VEXO_MEMBER(my_tick)},
    {.member = VEXO_MEMBER(my_appear_count)},
    {.member = VEXO_MEMBER(my_appear_in_max)},
    {.member = VEXO_MEMBER(my_disappear_in_max)},
    {.member = VEXO_MEMBER(my_growshrink_in_max)},
    {.member = VEXO_MEMBER(my_growshrink_amount_mult)},
    {.member = VEXO_MEMBER(my_growshrink_amount_plus)},
};

VEXO_TYPE(morvik_fx, kMorvikFxKeys)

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
    // With the default 10 for both life and fade, alpha runs from 0.9 to 0.1 over nine steps, and
    // the tenth destroys the entity.
    image_alpha = static_cast<double>(my_disappear_in_max - my_appear_count) / my_disappear_in_max;
  }
  // A negative start delays the scaling: from -5 the counter reaches 1 on the sixth step.
  if (++my_growshrink_in_max > 0) {
    image_xscale = image_xscale * my_growshrink_amount_mult + my_growshrink_amount_plus;
    image_yscale = image_yscale * my_growshrink_amount_mult + my_growshrink_amount_plus;
  }
}

}  // namespace vexo
