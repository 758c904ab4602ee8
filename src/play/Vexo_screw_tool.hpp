#pragma once
// The screw tool: dragged from its home, it drops a screw pin where a drag ends over a brick.
#include "play/tool_drag.hpp"
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_screw_tool : public vexo_tiles_emptyparent, public ToolDrag {
  VEXO_ENTITY(Vexo_screw_tool, vexo_tiles_emptyparent)
 public:
  static constexpr int kRed = 255;

  void on_create();
  void on_left_held() override;
  void on_end_draw() override;


 private:
  void drop_pin();
};

}  // namespace vexo
