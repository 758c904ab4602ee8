#pragma once
// The colour chooser and its three sliders (red, green, blue). The chooser's blend colour is the
// sliders' values; dragging the chooser onto the level recolours the placeholder it is dropped
// on. Editor colours pass through the quantiser, which keeps each channel to
// 0, 64, 128, 192 or 255: 125 colours, compared exactly by bricks and zones.
#include <array>

#include "runtime/entity.hpp"

namespace vexo {

class WRAP_platzhalter_obj_parent;

// Each channel c becomes min(((c + 33) div 64) * 64, 255).
int script_RGBcolor_2_VexoColor(int colour);

class o_rgb_singlebutton : public Entity {
  VEXO_ENTITY(o_rgb_singlebutton, Entity)
 public:
  // Offsets of the knob from its home at value 0 (below) and value 255 (above), per unit of
  // vertical scale: 188.515625 is 190 * 127 / 128.
  static constexpr double kBottom = 190;
  static constexpr double kTop = 188.515625;
  // Pointers that may hold a knob: the mouse and the fingers.
  static constexpr int kDevices = 8;

  double org_x = 0, org_y = 0;
  double my_value = 128;
  int my_beeingused = 0;
  int my_beeingused_device_id = -1;

  void on_create();
  void on_draw() override;
  void on_end_draw() override;

  double top() const;
  double bottom() const;
  // Whether the point lies on the knob (where a pointer takes it).
  bool under(double px, double py) const;
  // Puts the knob where the channel value sits.
  void place_for(int channel);
};

class o_rgb_choose : public Entity {
  VEXO_ENTITY(o_rgb_choose, Entity)
 public:
  static constexpr double kSliderScale = 0.12;

  std::array<EntityId, 3> my_sliders{kNoone, kNoone, kNoone};
  double my_org_x = 0, my_org_y = 0;
  int my_follow_mouse = 0;  // 0 idle, 1 armed, 2 following the pointer
  int my_follow_device = 0;

  void on_create();
  void on_destroy();
  void on_step() override;
  void on_left_press() override;
  void on_mouse_leave() override;
  void on_left_release() override;
  void on_end_draw() override;
};

}  // namespace vexo
