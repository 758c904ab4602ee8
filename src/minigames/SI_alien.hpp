#pragma once
// An alien of the invaders room: a static body that the march moves. It fires shots at random
// times, dies on touching a body (taking a white one with it, throwing any other out and
// pushing the march ten rows down), and while it lives keeps the room from being solved. One
// that reaches the room's bottom edge has landed: the room starts again.
#include "platform/colour.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class SI_alien : public Entity {
  VEXO_ENTITY(SI_alien, Entity)
 public:
  static constexpr int kShotTimer = 0;
  static constexpr int kAimTimer = 1;
  static constexpr int kPenaltyRows = 10;

  double my_shot_time = 100;    // seconds: upper bound of the delay before each shot
  bool my_newshot_ready = true;  // may draw an aiming line
  int col = kWhite;              // hue colour of its height; also its tint

  void on_create();
  void on_timer(int timer) override;
  void on_begin_draw() override;
  void on_end_draw() override;
  void on_collision(Entity& other) override;
  void on_step() override;

  // One step of the march, body and image; the pose flips with every step.
  void march_by(double dx, double dy);


 private:
  void shoot();
  void aim_and_hold();
};

}  // namespace vexo
