#pragma once
// Sliders and their common knob. A slider creates its knob; dragging the knob (a held left
// button or touch over it, any pointer device) moves it with that pointer, and the slider then
// reads its value from where the knob is and puts the knob back onto itself.
//
//   TM_slider           linear: 0 at the right end, my_max at the left (mirrored: the reverse)
//   TM_slider_circular  the knob's direction from the centre, 0 to 360 degrees
//   EDIT_slider         linear, handing its value to an owner 4 frames after the last change
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

// An input slider's owner: an entity with a field "my_value" (a number, or a text holding
// one) that takes over a new value in apply_value().
class SliderValueOwner {
 public:
  virtual ~SliderValueOwner() = default;
  virtual void apply_value() = 0;
};

class TM_slider_parent : public Entity {
  VEXO_ENTITY(TM_slider_parent, Entity)
 public:
  double my_value = 0;
  EntityId my_o = kNoone;  // the knob

  // Creates the knob at the slider's position and depth, scaled by the slider's vertical scale.
  void on_create();
  // Reads the value from the knob and puts the knob back onto the slider.
  virtual void update_value() {}
};

class TM_slider : public TM_slider_parent {
  VEXO_ENTITY(TM_slider, TM_slider_parent)
 public:
  double my_max = 255;

  void update_value() override;
};

class TM_slider_circular : public TM_slider_parent {
  VEXO_ENTITY(TM_slider_circular, TM_slider_parent)
 public:
  double my_value_diff = 0;  // the last change, with no correction across 0

  void on_create();
  void update_value() override;
};

class EDIT_slider : public TM_slider {
  VEXO_ENTITY(EDIT_slider, TM_slider)
 public:
  static constexpr int kQuietFrames = 4;  // timer 0: frames after the last change

  EntityId my_owner_is_inputfield = kNoone;

  void on_create();
  void on_destroy();
  void on_timer(int timer) override;
  void update_value() override;
};

class TM_slider_grab : public Entity {
  VEXO_ENTITY(TM_slider_grab, Entity)
 public:
  bool my_active = false;     // being dragged
  EntityId my_owner = kNoone; // the slider
  bool my_show_info = false;  // draw the value read-out
  int my_device = -1;         // the pointer device dragging it, -1 before the first drag

  void on_step() override;
  void on_end_draw() override;
};

// The x of part k (0 to count − 1) of a row `width` wide centred on cx, cut into `count` equal
// parts: for three, the centres of the left, middle and right thirds.
double row_part_centre(double cx, double width, int count, int k);

// Creates `count` sliders of the type side by side at the centres of the row's parts, each
// scaled by `scale` on both axes and at `depth` before its creation (so its knob matches).
// Returns the sliders' ids from left to right.
std::vector<EntityId> create_slider_row(Scene& scene, const TypeInfo& type, double cx, double y, double width,
                                        int count, double scale, double depth);

}  // namespace vexo
