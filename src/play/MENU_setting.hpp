#pragma once
// The pause menu's settings row: a sound volume control and a fullscreen switch, standing below
// the menu's buttons and going with them. Both change the player's settings (kept in the
// settings file in a window run).
#include "runtime/entity.hpp"

namespace vexo {

class Scene;

// Adds the settings row to a menu whose buttons were just made.
void add_menu_settings(Scene& scene, double depth);

// What the row's entities share: they stand below the lowest menu button, in their order, and
// leave when the menu closes.
class MENU_setting : public Entity {
  VEXO_ENTITY(MENU_setting, Entity)
 public:
  static constexpr double kGap = 8;  // between the buttons and the row, and within it

  void on_create() { place(); }
  void on_mouse_enter() override { hovered_ = true; }
  void on_mouse_leave() override { hovered_ = false; }
  void on_step() override;
  void on_draw() override {}

 protected:
  // Its place in the row, from the top.
  virtual int order() const { return 0; }
  void place();
  void draw_back();
  bool hovered_ = false;
};

// "Sound": a click on the caption mutes or unmutes; a click on the bar sets the volume there.
class MENU_volume : public MENU_setting {
  VEXO_ENTITY(MENU_volume, MENU_setting)
 public:
  static constexpr double kBarLeft = -22, kBarRight = 78;  // from the centre
  void on_left_release() override;
  void on_end_draw() override;
  // The volume a click at room x gives, 0 to 100 in steps of 10.
  int volume_at(double px) const;

 protected:
  int order() const override { return 0; }
};

// "Fullscreen": on or off.
class MENU_fullscreen : public MENU_setting {
  VEXO_ENTITY(MENU_fullscreen, MENU_setting)
 public:
  void on_left_release() override;
  void on_end_draw() override;

 protected:
  int order() const override { return 1; }
};

}  // namespace vexo
