#pragma once
// The placeholder that makes a level editable: while it exists (and is active) every active
// placeholder may be dragged and given tools. One is enough, so extra ones remove themselves.
// Its record carries only its position, and the parser knows its type only once one has existed
// for a frame.
#include "editor/WRAP_platzhalter_obj_parent.hpp"

namespace vexo {

class WRAP_user_is_allowed_2_edit : public WRAP_platzhalter_obj_parent {
  VEXO_ENTITY(WRAP_user_is_allowed_2_edit, WRAP_platzhalter_obj_parent)
 public:
  void on_end_step() override;
};

}  // namespace vexo
