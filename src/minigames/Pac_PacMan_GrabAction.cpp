#include "minigames/Pac_PacMan_GrabAction.hpp"

#include "core/type_numbers.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(Pac_PacMan_GrabAction, type_number::Pac_PacMan_GrabAction, "Pac_PacMan_GrabAction",
                 "spr_Pac_PacMan_GrabAction")

void Pac_PacMan_GrabAction::on_create() { my_max_force = kSoftForce; }

}  // namespace vexo
