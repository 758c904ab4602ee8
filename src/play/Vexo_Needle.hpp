#pragma once
// The needle: dragged from its home, it joins the two bricks it passes over in one drag.
#include "play/tool_drag.hpp"
#include "play/vexo_tiles_emptyparent.hpp"

namespace vexo {

class Vexo_Needle : public vexo_tiles_emptyparent, public ToolDrag {
  VEXO_ENTITY(Vexo_Needle, vexo_tiles_emptyparent)
 public:
  EntityId o1 = kNoone, o2 = kNoone;  // bricks collected in this drag

  void on_create();
  void on_left_held() override;
  void on_end_draw() override;


 private:
  void collect_and_join();
  // The brick of the last join, not collected again until the needle has left it.
  EntityId just_joined_ = kNoone;
};

}  // namespace vexo
