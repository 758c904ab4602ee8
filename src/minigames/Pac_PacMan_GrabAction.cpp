/*
 * Sets the chase ball's my_max_force to kSoftForce on creation.
 */
#include "minigames/Pac_PacMan_GrabAction.hpp"

#include "core/type_numbers.hpp"

namespace vexo {

VEXO_TYPE(Pac_PacMan_GrabAction)

void Pac_PacMan_GrabAction::on_create() { my_max_force = kSoftForce; }

}  // namespace vexo
