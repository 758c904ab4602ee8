#pragma once
// The live labels a level's hints and texts become in play: a caption shown always, while the
// pointer is over it, or toggled by clicks, never drawn with an image of its own.
#include <string>

#include "platform/colour.hpp"
#include "runtime/entity.hpp"

namespace vexo {

class Vexo_Hint : public Entity {
  VEXO_ENTITY(Vexo_Hint, Entity)
 public:
  std::string my_text = "Hint";
  double my_font_size = 20;
  int my_color = kWhite;
  bool my_showif_never = false;
  bool my_showif_mouseover = false;
  bool my_showif_permanent = true;
  bool my_showif_clicked = false;

  void on_create();
  void on_left_release() override;
  void on_draw() override {}
  void on_end_draw() override;

  // Whether the caption shows this frame.
  bool caption_shown() const;
};

class Vexo_Text : public Vexo_Hint {
  VEXO_ENTITY(Vexo_Text, Vexo_Hint)
};

// The caption centred on (x, y): white up-left, black down-right, then the colour.
void draw_outlined_caption(const Entity& e, std::string_view text, const char* font, int colour);

}  // namespace vexo
