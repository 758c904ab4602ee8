#pragma once
// The invaders rooms' level chooser: it cycles its tint through the hues. A click does what any
// level chooser does.
#include "play/button_parent.hpp"

namespace vexo {

class o_button_LevelChoose_SpaceInvader : public o_button_LevelChoose {
  VEXO_ENTITY(o_button_LevelChoose_SpaceInvader, o_button_LevelChoose)
 public:
  int my_col_no = 0;  // hue counter, 0..254

  void on_create();
  void on_begin_draw() override;
};

}  // namespace vexo
