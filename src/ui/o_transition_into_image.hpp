#pragma once
// Cross-fade: lies over its parent showing a new image, fades that in while the parent fades out
// over a number of frames, then gives the parent the new image and goes.
#include "runtime/entity.hpp"

namespace vexo {

class o_transition_into_image : public Entity {
  VEXO_ENTITY(o_transition_into_image, Entity)
 public:
  o_transition_into_image() { image_alpha = 0; }

  EntityId my_parent = kNoone;     // itself unless set before creation
  int my_ticks2change = -1;        // frames left; -1 idle
  int my_ticks2change_max = -1;    // taken from the count on its first running frame
  int my_sprite_image = 0;         // the new image

  void on_create();
  void on_begin_draw() override;
};

}  // namespace vexo
