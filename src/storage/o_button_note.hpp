#pragma once
// The note of a storage button (ButtonNote), drawn in front of the other instruments.
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

// Draws its owner's note; goes when the owner does, and hides while the owner is deactivated
// (its tools hidden during play).
class o_button_note : public Entity {
  VEXO_ENTITY(o_button_note, Entity)
 public:
  static constexpr double kDepth = -9990;  // in front of the pieces and the instruments

  EntityId my_owner = kNoone;
  std::string my_text;

  void on_end_draw() override;

  static void fields(FieldList<o_button_note>& f);
};

}  // namespace vexo
