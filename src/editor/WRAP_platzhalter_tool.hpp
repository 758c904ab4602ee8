#pragma once
// Tools: short-lived handles that edit one placeholder, their owner. A right release over a
// placeholder makes one; it goes by itself when its life runs out, and as soon as its owner no
// longer exists.
#include "runtime/entity.hpp"

namespace vexo {

class WRAP_platzhalter_tool_parent : public Entity {
  VEXO_ENTITY(WRAP_platzhalter_tool_parent, Entity)
 public:
  static constexpr int kLifeTimer = 11;
  static constexpr int kLifeSeconds = 12;

  EntityId my_owner = kNoone;  // set by the creator right after creation
  double my_dist = 64;
  double my_owner_old_x = -1, my_owner_old_y = -1;  // (-1, -1): not recorded yet
  int my_follow_mouse = 0;

  void on_create();
  void on_timer(int timer) override;
  void on_end_draw() override;

  static void fields(FieldList<WRAP_platzhalter_tool_parent>& f);
};

// Turns its owner.
class WRAP_platzhalter_tool_angle : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_angle, WRAP_platzhalter_tool_parent)
 public:
  void on_create();
};

// Resizes its owner.
class WRAP_platzhalter_tool_size : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_size, WRAP_platzhalter_tool_parent)
 public:
  void on_create();
};

}  // namespace vexo
