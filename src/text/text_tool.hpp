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

// The tools that serve a field: their records carry (after the instrument keys) the link and the
// caption, in that order. The link is an entity id, read rounded down and held within an id's range
// whatever the text says.
template <class T>
constexpr Key<T> kLinkedToolKeys[] = {
    {.key = "my_link2TextEdit", .tag = "string"},
    {.key = "my_text", .tag = "string"},
    {.member = VEXO_MEMBER(my_text), .key = "my_text"},
    {.member = VEXO_MEMBER(my_color)},
    {.member = VEXO_MEMBER(my_link2TextEdit), .key = "my_link2TextEdit"},
};

// The room's first text field, kNoone when it has none.
EntityId first_field(Scene& scene);
TE_Text_input_field* field_of(const Entity& tool, EntityId link);
S2TXT_MultipleSelect* marker_of(const Entity& tool, bool uses_marker);
// The caption centred on the tool, then a line to the partner if there is one.
void draw_tool(const Entity& tool, const std::string& caption, int colour, const Entity* partner);

}  // namespace vexo
