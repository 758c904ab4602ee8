#pragma once
// The brick producer: each click on it makes one white brick of its scale at its position (or one
// every frame when endless). It fades while a body covers it and cycles through the hues.
#include <vector>

#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_create_brick : public vexo_tiles_emptyparent {
  VEXO_ENTITY(Vexo_create_brick, vexo_tiles_emptyparent)
 public:
  int my_flag_2produce = 0;  // bricks waiting to be made; -1 endless
  double my_tik = 0;         // hue counter
  double image_alpha_goal = 1;

  void on_create();
  void on_left_release() override;
  void on_begin_draw() override;


 private:
  void produce();
  void fade_and_cycle();
  std::vector<Entity*> covering_;  // scratch
};

}  // namespace vexo
