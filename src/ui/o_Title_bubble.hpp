#pragma once
// A rising, swaying bubble of the title screen. It is drawn twice, the second time shifted one
// room height up and 250 pixels right, so each climb crosses the screen twice.
#include "runtime/entity.hpp"

namespace vexo {

class o_Title_bubble : public Entity {
  VEXO_ENTITY(o_Title_bubble, Entity)
 public:
  static constexpr double kCopyShiftX = 250;

  void on_create();
  void on_begin_draw() override;
  void on_outside_room() override;
  void on_end_draw() override;
};

}  // namespace vexo
