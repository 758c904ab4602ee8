#pragma once
// A yam of the chase rooms: eaten when the chase ball touches it; while any is left it keeps
// setting the solved countdown back to 5, so the room cannot be solved.
#include "runtime/entity.hpp"

namespace vexo {

class pac_yam : public Entity {
  VEXO_ENTITY(pac_yam, Entity)
 public:
  static constexpr int kHoldTimer = 0;

  void on_create();
  void on_timer(int timer) override;
  void on_step() override;
};

}  // namespace vexo
