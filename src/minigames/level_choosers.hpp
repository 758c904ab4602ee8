#pragma once
// The level choosers of the mini-game rooms: one cycles its tint through the hues, the other
// swings two copies of its image over itself. A click does what any level chooser does.
#include "play/buttons.hpp"

namespace vexo {

class o_button_LevelChoose_SpaceInvader : public o_button_LevelChoose {
  VEXO_ENTITY(o_button_LevelChoose_SpaceInvader, o_button_LevelChoose)
 public:
  int my_col_no = 0;  // hue counter, 0..254

  void on_create();
  void on_begin_draw() override;

  static void fields(FieldList<o_button_LevelChoose_SpaceInvader>& f);
};

class o_button_LevelChoose_Pacman : public o_button_LevelChoose {
  VEXO_ENTITY(o_button_LevelChoose_Pacman, o_button_LevelChoose)
 public:
  void on_end_draw() override;
  // The swing of the two extra images at time t (milliseconds), in degrees.
  static double swing(double t_ms);
};

}  // namespace vexo
