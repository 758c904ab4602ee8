#pragma once
// Decoration: a black hole turning slowly clockwise.
#include "runtime/entity.hpp"

namespace vexo {

class Vexo_Blackhole : public Entity {
  VEXO_ENTITY(Vexo_Blackhole, Entity)
 public:
  static constexpr double kTurn = -0.2;  // degrees per frame

  void on_step() override;
};

}  // namespace vexo
