#pragma once
// An alien's shot: falls 12 pixels a frame, destroys the white bricks and white grab balls it
// meets (a grab ball also costs ten rows of the march) and stops at white solid squares.
#include <vector>

#include "platform/colour.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class SI_alienshot : public Entity {
  VEXO_ENTITY(SI_alienshot, Entity)
 public:
  static constexpr double kFall = 12;  // pixels a frame

  int col = kWhite;  // hue colour of its height; also its tint

  void on_step() override;
  void on_outside_room() override;
  void on_end_draw() override;


 private:
  void hit_checks();
  std::vector<Entity*> under_;  // scratch
};

}  // namespace vexo
