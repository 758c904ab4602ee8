#pragma once
// A ghost of the chase rooms: it circles in on the chase ball, fades in and out with the time
// since the room was entered and, while nearly invisible, jumps onto an ellipse round the room's
// top-left corner. A ghost that is plainly visible and comes right over the ball it chases (its
// centre on the ball) catches it: the room starts again, unless it is already solved.
#include "runtime/entity.hpp"

namespace vexo {

class Pac_Ghost : public Entity {
  VEXO_ENTITY(Pac_Ghost, Entity)
 public:
  static constexpr double kRelocateBelow = 0.1;  // opacity under which it jumps
  static constexpr double kCatchFrom = 0.5;      // opacity from which it catches

  double my_v = 10;  // pixels a frame

  void on_step() override;

  // The ghost's opacity at time t (milliseconds since the room was entered).
  static double fade(double t_ms);


 private:
  void circle_in(const Entity& ball);
  void relocate(const Entity& ball);
  void catch_ball(const Entity& ball);
};

}  // namespace vexo
