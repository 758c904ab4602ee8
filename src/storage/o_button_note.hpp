#pragma once
// The note of a storage button (ButtonNote), drawn in front of the other instruments.
#include <string>

#include "runtime/entity.hpp"
#include "storage/button_text.hpp"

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


 private:
  // The layout is worked out again only when the text or the owner's place changes.
  NoteLayout layout_;
  std::string laid_out_text_;
  double laid_out_x_ = 0, laid_out_top_ = 0, laid_out_bottom_ = 0;
};

}  // namespace vexo
