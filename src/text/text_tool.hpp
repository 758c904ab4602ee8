#pragma once
// The text tools: buttons that move level text between the scene, the text field and the
// clipboard. Each shows a caption and a line to its partner (the linked field, or the selection
// marker). At creation a tool links to the first text field that exists; the tools that act on
// the selection use the room's first marker if one existed when they were made.
#include <string>

#include "core/root_parent.hpp"

namespace vexo {

class Entity;
class Scene;
class TE_Text_input_field;
class S2TXT_MultipleSelect;

// The tools that serve a field: the link is an entity id, read rounded down and held within an
// id's range whatever the text says.
template <class T>
constexpr RecordKey<T> kLinkedToolKeys[] = {
    {"my_link2TextEdit", "", &T::my_link2TextEdit, RecordKind::whole},
    {"my_text", "", &T::my_text, RecordKind::text},
};

// "id", "x", "y", the link (for the tools that have one) and the caption.
void add_tool_keys(root_parent& tool, bool with_link);
// The room's first text field, kNoone when it has none.
EntityId first_field(Scene& scene);
TE_Text_input_field* field_of(const Entity& tool, EntityId link);
S2TXT_MultipleSelect* marker_of(const Entity& tool, bool uses_marker);
// The caption centred on the tool, then a line to the partner if there is one.
void draw_tool(const Entity& tool, const std::string& caption, int colour, const Entity* partner);

template <class T>
void add_tool_fields(FieldList<T>& f) {
  f.add("my_text", &T::my_text);
  f.add("my_color", &T::my_color);
}

}  // namespace vexo
