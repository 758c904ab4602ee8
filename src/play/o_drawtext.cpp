#include "play/o_drawtext.hpp"

#include "core/type_numbers.hpp"
#include "platform/renderer.hpp"
#include "play/MENU_mainbutton.hpp"
#include "runtime/scene.hpp"
#include "play/readable_text.hpp"

namespace vexo {

constexpr Key<o_drawtext> kODrawtextKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
    {.member = VEXO_MEMBER(my_color)},
};

VEXO_TYPE(o_drawtext, kODrawtextKeys)

void o_drawtext::on_create() { my_color = image_blend; }

TextDraw o_drawtext::text_draw() const {
  return {.text = my_text, .font = "font0", .x = x, .y = y, .colour = my_color, .alpha = image_alpha};
}

void o_drawtext::on_end_draw() {
  // Under the pause menu a label would only show in pieces round its panel.
  if (scene().exists<MENU_mainbutton>()) return;
  // Labels stand over every kind of background, so they carry a dark rim.
  draw_readable_text(services().renderer(), text_draw());
}

}  // namespace vexo
