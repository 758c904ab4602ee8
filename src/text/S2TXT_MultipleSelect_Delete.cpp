#include "text/S2TXT_MultipleSelect_Delete.hpp"

#include <vector>

#include "core/type_numbers.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "runtime/scene.hpp"
#include "text/S2TXT_MultipleSelect.hpp"

namespace vexo {

constexpr RecordKey<S2TXT_MultipleSelect_Delete> kDeleteKeys[] = {
    {"my_text", "", &S2TXT_MultipleSelect_Delete::my_text, RecordKind::text},
};

VEXO_RECORD_TYPE(S2TXT_MultipleSelect_Delete, kDeleteKeys)

void S2TXT_MultipleSelect_Delete::on_create() {
  my_text = "Delete\r\nSelection";
  my_color = kWhite;
  my_uses_marker = scene().exists<S2TXT_MultipleSelect>();
  add_tool_keys(*this, false);
  S2TXT_object_type = type_number::S2TXT_MultipleSelect_Delete;
  S2TXT_object_type_name = "S2TXT_MultipleSelect_Delete";
}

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

void S2TXT_MultipleSelect_Delete::fields(FieldList<S2TXT_MultipleSelect_Delete>& f) {
  add_tool_fields(f);
  f.add("my_uses_marker", &S2TXT_MultipleSelect_Delete::my_uses_marker);
}

}  // namespace vexo
