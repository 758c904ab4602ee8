#pragma once
// A text label: draws its text in "font0" at its position, with a dark rim.
#include <string>

#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class o_drawtext : public Entity {
  VEXO_ENTITY(o_drawtext, Entity)
 public:
  std::string my_text = "empty";
  int my_color = kWhite;

  void on_create();
  void on_end_draw() override;
  // How it is drawn (the rim aside).
  TextDraw text_draw() const;
};

}  // namespace vexo
