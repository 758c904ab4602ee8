#pragma once
// The title screen's fader: a full-screen image that clears slowly, accepts a click once the
// title has been seen, then covers the screen again and moves on to the next room.
#include "runtime/entity.hpp"

namespace vexo {

class TitleFadeIn__click4nextlevel : public Entity {
  VEXO_ENTITY(TitleFadeIn__click4nextlevel, Entity)
 public:
  double image_alpha_goal = 0;
  double my_fade_delay = 100;  // easing weight: larger is slower
  bool titel_already_seen = false;

  void on_begin_draw() override;
  void on_left_release() override;
};

}  // namespace vexo
