#pragma once
// The chase ball: a grab ball with a soft pull, steered through the chase rooms.
#include "play/Vexo_GrabAction.hpp"

namespace vexo {

class Pac_PacMan_GrabAction : public Vexo_GrabAction {
  VEXO_ENTITY(Pac_PacMan_GrabAction, Vexo_GrabAction)
 public:
  static constexpr double kSoftForce = 500;

  void on_create();
};

}  // namespace vexo
