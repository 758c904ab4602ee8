/*
 * Turns a field's stored text into entities on a left press, keeping only the field's id from
 * creation and looking the field up again for each press and each drawing.
 */
#include "text/S2TXT_Text2obj.hpp"

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "runtime/scene.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

VEXO_RECORD_TYPE(S2TXT_Text2obj, kInstrumentKeys<S2TXT_Text2obj>, kLinkedToolKeys<S2TXT_Text2obj>)

void S2TXT_Text2obj::on_create() { my_link2TextEdit = first_field(scene()); }

void S2TXT_Text2obj::on_left_press() {
  const TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  // With no field under that id the press does nothing.
  if (!field) return;
  parse_level_text(*this, field->my_text, LevelTextPath::text_to_objects);
}

void S2TXT_Text2obj::on_end_draw() { draw_tool(*this, my_text, my_color, field_of(*this, my_link2TextEdit)); }

}  // namespace vexo
