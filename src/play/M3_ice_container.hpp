#pragma once
// An ice container and the token it carries. A token settles one frame after its creation: the
// container under it takes it, or, when that container already carries one, the token goes.
#include "runtime/entity.hpp"

namespace vexo {

class M3_ice_container : public Entity {
  VEXO_ENTITY(M3_ice_container, Entity)
 public:
  static constexpr double kTokenScale = 1.2;

  EntityId my_o = kNoone;  // the carried token

  void on_step() override;
};

class M3_contained_token : public Entity {
  VEXO_ENTITY(M3_contained_token, Entity)
 public:
  static constexpr int kSettleTimer = 0;

  EntityId my_owner = kNoone;  // the container carrying it

  void on_create();
  void on_timer(int timer) override;
};

}  // namespace vexo
