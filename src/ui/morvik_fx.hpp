#pragma once
// A short-lived effect image: drifts in a direction (0 down, 90 right), fades in or out and may
// grow or shrink, then goes after its lifetime.
#include "runtime/entity.hpp"

namespace vexo {

class morvik_fx : public Entity {
  VEXO_ENTITY(morvik_fx, Entity)
 public:
  double my_direction = 0;          // degrees, 0 down
  double my_v = 1;                  // pixels per frame
  int my_tick = 10;                 // frames left to live
  int my_appear_count = 0;          // frames lived
  int my_appear_in_max = 0;         // fade-in length, 0 for none
  int my_disappear_in_max = 10;     // fade-out length when there is no fade-in, 0 for none
  int my_growshrink_in_max = 0;     // scaling runs once this has counted up past 0
  double my_growshrink_amount_mult = 1;
  double my_growshrink_amount_plus = 0;

  void on_step() override;
};

}  // namespace vexo
