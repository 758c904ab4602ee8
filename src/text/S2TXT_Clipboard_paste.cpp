/*
 * Two tools that carry text between the clipboard and a text field. Mouse events step
 * my_follow_mouse from idle through pressed to dragging, and a release acts unless the tool was
 * being dragged. Drawing also moves a dragged tool and renews its link to the field it overlaps;
 * over no field the last link stays. The copy tool inherits this and replaces the click action.
 */
#include "text/S2TXT_Clipboard_paste.hpp"

#include "core/type_numbers.hpp"
#include "platform/clipboard.hpp"
#include "platform/input.hpp"
#include "runtime/scene.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

constexpr Key<S2TXT_Clipboard_paste> kPasteKeys[] = {
    {.member = VEXO_MEMBER(my_follow_mouse)},
};

VEXO_RECORD_TYPE(S2TXT_Clipboard_paste, kInstrumentKeys<S2TXT_Clipboard_paste>, kLinkedToolKeys<S2TXT_Clipboard_paste>, kPasteKeys)
VEXO_RECORD_TYPE(S2TXT_Clipboard_copy)

void S2TXT_Clipboard_paste::on_create() { my_link2TextEdit = first_field(scene()); }

void S2TXT_Clipboard_paste::on_left_press() {
  if (my_follow_mouse == idle) my_follow_mouse = pressed;
}

void S2TXT_Clipboard_paste::on_mouse_leave() {
  if (my_follow_mouse == pressed) my_follow_mouse = dragging;
}

void S2TXT_Clipboard_paste::on_left_release() {
  if (my_follow_mouse != dragging) click_action();
  my_follow_mouse = idle;
}

void S2TXT_Clipboard_paste::click_action() {
  TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  const Clipboard& clipboard = services().clipboard();
  // A clipboard without text leaves the field as it is instead of clearing it.
  if (!field || !clipboard.has_text()) return;
  field->set_text(clipboard.get_text());
}

void S2TXT_Clipboard_paste::on_end_draw() {
  draw_tool(*this, my_text, my_color, field_of(*this, my_link2TextEdit));
  if (my_follow_mouse == dragging) {
    const Input& in = services().input();
    x = in.x(0);
    y = in.y(0);
    // Ends the drag even if no release event reaches the tool.
    if (!in.any_held(0)) my_follow_mouse = idle;
  }
  // Wherever it comes to lie over a field, that field is the one it serves.
  if (Entity* field = scene().first_overlapping(*this, TE_Text_input_field::static_type()))
    my_link2TextEdit = field->id();
}

void S2TXT_Clipboard_copy::click_action() {
  const TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  if (field) services().clipboard().set_text(field->my_text);
}

}  // namespace vexo
