#pragma once
// The vanishing copy a removed body leaves behind: it takes the body's look, then turns, shrinks
// and fades out over its frames.
#include "runtime/entity.hpp"

namespace vexo {

class o_transition_vanish : public Entity {
  VEXO_ENTITY(o_transition_vanish, Entity)
 public:
  int my_ticks2change = 30;
  int my_ticks2change_max = 30;
  double my_rotation = 4;
  double my_grow_x = 0.95, my_grow_y = 0.95;
  EntityId my_copy_from = kNoone;  // itself after creation

  void on_create();
  void on_begin_draw() override;
  // Takes the look of my_copy_from, if it exists and has an image.
  void copy_appearance();
  // The same from an entity in hand, which may already be on its way out.
  void copy_appearance(const Entity& from);
};

}  // namespace vexo
