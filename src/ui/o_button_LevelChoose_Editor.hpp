#pragma once
// The editor's level chooser: a level chooser labelled "  Online" whose image swings both ways
// over the label while the pointer is over it. A click does what any level chooser does.
#include "play/button_parent.hpp"

namespace vexo {

class o_button_LevelChoose_Editor : public o_button_LevelChoose {
  VEXO_ENTITY(o_button_LevelChoose_Editor, o_button_LevelChoose)
 public:
  static constexpr const char* kLabel = "  Online";
  static constexpr double kSwing = 10;       // degrees each way
  static constexpr double kSwingMs = 200;    // t / kSwingMs is the sine's angle, in radians

  bool my_flag_vibrato = false;  // the pointer is over the button

  void on_mouse_enter() override { my_flag_vibrato = true; }
  void on_mouse_leave() override { my_flag_vibrato = false; }
  void on_end_draw() override;
};

}  // namespace vexo
