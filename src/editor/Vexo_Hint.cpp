/*
 * Decides whether a label's caption shows and draws it, rimmed, in the end-draw step. A left
 * release can flip my_showif_permanent, which caption_shown reads at the next draw, so clicks and
 * the permanent setting share one state.
 */
#include "editor/Vexo_Hint.hpp"

#include "core/type_numbers.hpp"
#include "editor/WRAP_Vexo_Hint.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_Hint> kVexoHintKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
    {.member = VEXO_MEMBER(my_font_size)},
    {.member = VEXO_MEMBER(my_color)},
    {.member = VEXO_MEMBER(my_showif_never)},
    {.member = VEXO_MEMBER(my_showif_mouseover)},
    {.member = VEXO_MEMBER(my_showif_permanent)},
    {.member = VEXO_MEMBER(my_showif_clicked)},
};

VEXO_TYPE(Vexo_Hint, kVexoHintKeys)
VEXO_TYPE(Vexo_Text)

void draw_outlined_caption(const Entity& e, std::string_view text, const char* font, int colour) {
  // One image of the caption with its rim, drawn from the renderer's cache while it stays the same.
  const TextCopy copies[] = {{.dx = -1, .dy = -1, .colour = kWhite}, {.dx = 1, .dy = 1, .colour = kBlack},
                             {.colour = colour}};
  // The 3 is the length of copies and must change with it.
  e.services().renderer().draw_text_copies(
      {.text = text, .font = font, .x = e.x, .y = e.y, .halign = HAlign::center, .valign = VAlign::middle}, copies, 3);
}

// Overwrites any colour, show flags and scales set before it runs; my_text and my_font_size keep
// their values.
void Vexo_Hint::on_create() {
  my_color = kWhite;
  my_showif_never = false;
  my_showif_mouseover = false;
  my_showif_permanent = true;
  my_showif_clicked = false;
  image_xscale = 0.5;
  image_yscale = 0.3;
}

void Vexo_Hint::on_left_release() {
  // With my_showif_mouseover also set, a click that turns this off leaves the caption visible
  // while the pointer is over it.
  if (my_showif_clicked) my_showif_permanent = !my_showif_permanent;
}

bool Vexo_Hint::caption_shown() const {
  // Outranks the other flags: clicks may still flip my_showif_permanent, but nothing shows.
  if (my_showif_never) return false;
  if (my_showif_permanent) return true;
  const Input& in = services().input();
  return my_showif_mouseover && Scene::point_in_area(*this, in.x(0), in.y(0));
}

void Vexo_Hint::on_end_draw() {
  if (caption_shown()) draw_outlined_caption(*this, my_text, hint_font(my_font_size, true), my_color);
}

}  // namespace vexo
