#pragma once
// The march of the invaders: once a second the whole block steps a fifth of an alien sideways,
// or, on a drop tick, a third of an alien down and turns round.
#include "runtime/entity.hpp"

namespace vexo {

class Si_timer : public Entity {
  VEXO_ENTITY(Si_timer, Entity)
 public:
  static constexpr int kMarchTimer = 0;

  int my_movex = -1;           // -1 left, +1 right
  int my_line_down = 0;        // drop ticks still to come
  double my_movingsize_x = 0;  // alien size used for steps, drops and the edge test
  double my_movingsize_y = 0;

  void on_create();
  void on_timer(int timer) override;

  // One march tick (without re-arming).
  void march();
};

}  // namespace vexo
