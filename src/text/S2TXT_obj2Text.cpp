/*
 * On a left press, turns the marker's filtered selection into level text and hands it to the
 * linked field, whose previous text is replaced.
 */
#include "text/S2TXT_obj2Text.hpp"

#include <iterator>
#include <vector>

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "platform/random.hpp"
#include "runtime/scene.hpp"
#include "text/S2TXT_MultipleSelect.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

constexpr Key<S2TXT_obj2Text> kObj2TextKeys[] = {
    {.member = VEXO_MEMBER(my_uses_marker)},
};

VEXO_RECORD_TYPE(S2TXT_obj2Text, kInstrumentKeys<S2TXT_obj2Text>, kLinkedToolKeys<S2TXT_obj2Text>, kObj2TextKeys)

void S2TXT_obj2Text::on_create() {
  my_link2TextEdit = first_field(scene());
  my_uses_marker = scene().exists<S2TXT_MultipleSelect>();
}

void S2TXT_obj2Text::on_left_press() {
  Scene& s = scene();
  std::string text;
  if (const S2TXT_MultipleSelect* marker = marker_of(*this, my_uses_marker)) {
    // Writing runs the entities' get handlers, which touch nothing else; the list is copied
    // anyway, so the walk cannot be disturbed.
    const std::vector<EntityId> filtered = marker->my_list__selection_of_objects_filtered;
    text = level_text_of(s, filtered);
  }
  // Without a marker the text is still empty here, so the press clears the field instead of
  // leaving it alone.
  TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  if (!field) return;
  // set_text also splits the display lines again; assigning my_text directly would leave the old
  // lines on show.
  field->set_text(std::move(text));
  // The pick is random, so two presses in a row can give the same tint.
  field->image_blend = kTints[services().random().below_int(std::size(kTints))];
}

void S2TXT_obj2Text::on_end_draw() { draw_tool(*this, my_text, my_color, marker_of(*this, my_uses_marker)); }

}  // namespace vexo
