#include "text/S2TXT_Clipboard_paste.hpp"

#include "core/type_numbers.hpp"
#include "platform/clipboard.hpp"
#include "platform/input.hpp"
#include "runtime/scene.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

VEXO_RECORD_TYPE(S2TXT_Clipboard_paste, kLinkedToolKeys<S2TXT_Clipboard_paste>)
VEXO_RECORD_TYPE(S2TXT_Clipboard_copy)

void S2TXT_Clipboard_paste::on_create() {
  my_text = "Clipboard\r\nPaste";
  my_color = kWhite;
  my_link2TextEdit = first_field(scene());
  my_follow_mouse = idle;
  add_tool_keys(*this, true);
  S2TXT_object_type = type_number::S2TXT_Clipboard_paste;
  S2TXT_object_type_name = "S2TXT_Clipboard_paste";
}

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
  if (!field || !clipboard.has_text()) return;
  field->set_text(clipboard.get_text());
}

void S2TXT_Clipboard_paste::on_end_draw() {
  draw_tool(*this, my_text, my_color, field_of(*this, my_link2TextEdit));
  if (my_follow_mouse == dragging) {
    const Input& in = services().input();
    x = in.x(0);
    y = in.y(0);
    if (!in.any_held(0)) my_follow_mouse = idle;
  }
  // Wherever it comes to lie over a field, that field is the one it serves.
  if (Entity* field = scene().first_overlapping(*this, TE_Text_input_field::static_type()))
    my_link2TextEdit = field->id();
}

void S2TXT_Clipboard_paste::fields(FieldList<S2TXT_Clipboard_paste>& f) {
  add_tool_fields(f);
  f.add("my_link2TextEdit", &S2TXT_Clipboard_paste::my_link2TextEdit);
  f.add("my_follow_mouse", &S2TXT_Clipboard_paste::my_follow_mouse);
}

void S2TXT_Clipboard_copy::on_create() {
  my_text = "Clipboard\r\nCopy";
  S2TXT_object_type = type_number::S2TXT_Clipboard_copy;
  S2TXT_object_type_name = "S2TXT_Clipboard_copy";
}

void S2TXT_Clipboard_copy::click_action() {
  const TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  if (field) services().clipboard().set_text(field->my_text);
}

}  // namespace vexo
