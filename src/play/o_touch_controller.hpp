#pragma once
// On-screen touch controls: a direction pad reporting one of eight directions, an analogue pad
// reporting where inside it the touch is, and an A/B button pair publishing two global values
// (a key, space by default, stands in for A). Each scans every pointer device every frame.
#include "runtime/entity.hpp"

namespace vexo {

class o_touch_controller : public Entity {
  VEXO_ENTITY(o_touch_controller, Entity)
 public:
  static constexpr int kHoldFrames = 2;    // timer 0: how long a direction outlives its touch
  static constexpr int kBurstFrames = 10;  // timer 1: gap that ends a burst of right presses

  int move_x = 0;  // -1 left, 1 right
  int move_y = 0;  // -1 up, 1 down
  double touched_pos_x = 0, touched_pos_y = 0;
  int my_action_doubletab = 0;
  int test_newinput = 0;

  void on_create();
  void on_step() override;
  void on_timer(int timer) override;


 protected:
  // Is (px, py) inside the drawn image, taken as an axis-aligned box around the position?
  bool inside(double px, double py) const;
  void count_right_press();
};

// Reports the touch position relative to its centre, each axis from -0.5 to 0.5; no directions.
class o_touch_controller_pad : public o_touch_controller {
  VEXO_ENTITY(o_touch_controller_pad, o_touch_controller)
 public:
  void on_step() override;
};

class o_touch_buttons_AB : public Entity {
  VEXO_ENTITY(o_touch_buttons_AB, Entity)
 public:
  static constexpr int kHoldFrames = 2;

  int taste_button_a = 32;  // key code acting as A
  int buttonpressed_lasttime_a = 0, buttonpressed_lasttime_b = 0;

  void on_create();
  void on_step() override;
  void on_timer(int timer) override;
};

}  // namespace vexo
