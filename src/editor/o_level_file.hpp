#pragma once
// The play room's level file: in its first step in the room it hands the file's level text to the
// solved-test entity, which parses it and starts play, just as it does with a level from the
// store; then it shows the file's name.
#include "runtime/entity.hpp"

namespace vexo {

class o_level_file : public Entity {
  VEXO_ENTITY(o_level_file, Entity)
 public:
  bool my_delivered = false;

  void on_step() override;
  void on_end_draw() override;

  static void fields(FieldList<o_level_file>& f);
};

}  // namespace vexo
