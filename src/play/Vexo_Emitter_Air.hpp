#pragma once
// Air jets: the emitter blows one particle a frame from a random point of its area; each particle
// flies along its rotation (0 is down) and pushes the clickable bodies it passes through, ever
// weaker, for 20 frames.
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class Vexo_Emitter_Air : public Entity {
  VEXO_ENTITY(Vexo_Emitter_Air, Entity)
 public:
  void on_create();
  void on_step() override;
};

class Vexo_AirParticle : public Entity {
  VEXO_ENTITY(Vexo_AirParticle, Entity)
 public:
  static constexpr int kLife = 20;
  static constexpr double kPush = 5;

  double image_alpha_normal = 0.2;
  double my_v = 10;  // pixels per frame
  int my_life = kLife;

  void on_create();
  void on_step() override;
  void on_outside_room() override;


 private:
  std::vector<Entity*> under_;  // scratch
};

}  // namespace vexo
