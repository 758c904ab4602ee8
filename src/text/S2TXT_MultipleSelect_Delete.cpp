#include "text/S2TXT_MultipleSelect_Delete.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "runtime/scene.hpp"
#include "text/S2TXT_MultipleSelect.hpp"

namespace vexo {

// Its records carry "id", "x", "y" and the caption: it serves the selection, not a field.
constexpr Key<S2TXT_MultipleSelect_Delete> kDeleteKeys[] = {
    {.member = VEXO_MEMBER(my_text), .key = "my_text", .tag = "string"},
    {.member = VEXO_MEMBER(my_color)},
    {.member = VEXO_MEMBER(my_uses_marker)},
};

VEXO_RECORD_TYPE(S2TXT_MultipleSelect_Delete, kInstrumentKeys<S2TXT_MultipleSelect_Delete>, kDeleteKeys)

void S2TXT_MultipleSelect_Delete::on_create() { my_uses_marker = scene().exists<S2TXT_MultipleSelect>(); }

void S2TXT_MultipleSelect_Delete::on_left_press() {
  const S2TXT_MultipleSelect* marker = marker_of(*this, my_uses_marker);
  if (!marker) return;
  // The selection as it stands now: destroying the marker itself (mode "all") must not cut the
  // walk short.
  const std::vector<EntityId> selection = marker->my_list__selection_of_objects;
  destroy_entities(scene(), selection);
}

void S2TXT_MultipleSelect_Delete::on_end_draw() {
  draw_tool(*this, my_text, my_color, marker_of(*this, my_uses_marker));
}

}  // namespace vexo
