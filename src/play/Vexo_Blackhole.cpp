/*
 * Adds kTurn to the angle every step, a full turn in 1800 steps.
 */
#include "play/Vexo_Blackhole.hpp"

#include "core/type_numbers.hpp"

namespace vexo {

VEXO_TYPE(Vexo_Blackhole)

void Vexo_Blackhole::on_step() { image_angle += kTurn; }

}  // namespace vexo
