#pragma once
// Buttons that step through the rooms, and the area that restarts the whole game.
#include "runtime/entity.hpp"

namespace vexo {

class B_next_room : public Entity {
  VEXO_ENTITY(B_next_room, Entity)
 public:
  void on_left_release() override;
  // Where it stands, the pulsing buttons hold still.
  void on_room_start() override;
  void on_room_end() override;
};

class B_previous_room : public Entity {
  VEXO_ENTITY(B_previous_room, Entity)
 public:
  void on_left_release() override;
};

class o_restart_game : public Entity {
  VEXO_ENTITY(o_restart_game, Entity)
 public:
  void on_mouse_enter() override;
};

}  // namespace vexo
