#include "text/S2TXT_Text2obj.hpp"

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

VEXO_RECORD_TYPE(S2TXT_Text2obj, kLinkedToolKeys<S2TXT_Text2obj>)

void S2TXT_Text2obj::on_create() {
  my_text = "Text\r\n2 obj";
  my_color = kWhite;
  my_link2TextEdit = first_field(scene());
  add_tool_keys(*this, true);
  S2TXT_object_type = type_number::S2TXT_Text2obj;
  S2TXT_object_type_name = "S2TXT_Text2obj";
}

void S2TXT_Text2obj::on_left_press() {
  const TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  if (!field) return;
  parse_level_text(*this, field->my_text, LevelTextPath::text_to_objects);
}

void S2TXT_Text2obj::on_end_draw() { draw_tool(*this, my_text, my_color, field_of(*this, my_link2TextEdit)); }

void S2TXT_Text2obj::fields(FieldList<S2TXT_Text2obj>& f) {
  add_tool_fields(f);
  f.add("my_link2TextEdit", &S2TXT_Text2obj::my_link2TextEdit);
}

}  // namespace vexo
