#pragma once
// The pulsing buttons of level rooms: next level, restart, home and the level chooser. They act
// on a left release over them even while invisible.
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

class button_parent : public Entity {
  VEXO_ENTITY(button_parent, Entity)
 public:
  bool my_flag_active = true;
  bool my_flag_show = true;

  void on_begin_draw() override;
  void on_left_release() override { button_action(); }
  virtual void button_action() {}
};

class button_nextlevel : public button_parent {
  VEXO_ENTITY(button_nextlevel, button_parent)
 public:
  static constexpr const char* kRingText = "N e x t    L e v e l   ";

  void on_create();
  void on_draw() override;
  void on_end_draw() override;
  // Only a release whose press began over the button counts: letting go of a grab ball or a
  // tool that happens to end over it does not skip the level.
  void on_left_press() override { pressed_here_ = true; }
  void on_left_release() override;
  void on_global_left_release() override { pressed_here_ = false; }
  void button_action() override;

 private:
  bool pressed_here_ = false;
};

class button_Level_Restart : public button_parent {
  VEXO_ENTITY(button_Level_Restart, button_parent)
 public:
  static constexpr const char* kLostText = "lost: restart";

  void on_create();
  // A lost level: the button grows and pulses under a short label.
  void on_begin_draw() override;
  void on_end_draw() override;
  void button_action() override;
};

class o_button_Home : public button_parent {
  VEXO_ENTITY(o_button_Home, button_parent)
 public:
  void on_create();
  void button_action() override;
};

class o_button_LevelChoose : public button_parent {
  VEXO_ENTITY(o_button_LevelChoose, button_parent)
 public:
  std::string my_text = "+";
  bool my_hide_nextlevel_button = false;

  void on_create();
  void button_action() override;
};

}  // namespace vexo
