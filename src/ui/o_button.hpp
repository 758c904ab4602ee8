#pragma once
// A button that keeps its place and size in proportion to the room: at every room start it is
// moved and scaled as it stood relative to the room it was created in. Timer 1 deactivates it,
// timer 0 activates it (so only another entity can wake a deactivated one).
#include "runtime/entity.hpp"

namespace vexo {

class o_button : public Entity {
  VEXO_ENTITY(o_button, Entity)
 public:
  double init_pcx = 0, init_pcy = 0;  // position as a fraction of the room size
  double init_rw = 0, init_rh = 0;    // the room's size at creation
  double init_xscale = 1, init_yscale = 1;

  void on_create();
  void on_room_start() override;
  void on_timer(int timer) override;
};

}  // namespace vexo
