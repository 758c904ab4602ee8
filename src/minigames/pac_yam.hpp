#pragma once
// A yam of the chase rooms: eaten when the chase ball touches it. While any is left it holds the
// solved countdown at 5 in every frame, so the room cannot be solved and the countdown stands
// still rather than seeming to run.
#include "runtime/entity.hpp"

namespace vexo {

class pac_yam : public Entity {
  VEXO_ENTITY(pac_yam, Entity)
 public:
  void on_step() override;
};

}  // namespace vexo
