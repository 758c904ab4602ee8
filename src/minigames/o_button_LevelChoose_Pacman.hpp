#pragma once
// The chase rooms' level chooser: it swings two copies of its image over itself. A click does
// what any level chooser does.
#include "play/button_parent.hpp"

namespace vexo {

class o_button_LevelChoose_Pacman : public o_button_LevelChoose {
  VEXO_ENTITY(o_button_LevelChoose_Pacman, o_button_LevelChoose)
 public:
  void on_end_draw() override;
  // The swing of the two extra images at time t (milliseconds), in degrees.
  static double swing(double t_ms);
};

}  // namespace vexo
