/*
 * Shared lookups and drawing for the text tools, which keep an id or a flag instead of a pointer
 * and resolve it at each use, so callers must expect null.
 */
#include "text/text_tool.hpp"

#include "platform/renderer.hpp"
#include "runtime/scene.hpp"
#include "text/S2TXT_MultipleSelect.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

EntityId first_field(Scene& scene) {
  const TE_Text_input_field* field = scene.first<TE_Text_input_field>();
  return field ? field->id() : kNoone;
}

TE_Text_input_field* field_of(const Entity& tool, EntityId link) {
  return tool.scene().find<TE_Text_input_field>(link);
}

S2TXT_MultipleSelect* marker_of(const Entity& tool, bool uses_marker) {
  // The flag decides first: while it is false, a marker that exists is not used.
  return uses_marker ? tool.scene().first<S2TXT_MultipleSelect>() : nullptr;
}

void draw_tool(const Entity& tool, const std::string& caption, int colour, const Entity* partner) {
  Renderer& r = tool.services().renderer();
  r.draw_text({.text = caption,
                .font = TE_Text_input_field::kFont,
                .x = tool.x,
                .y = tool.y,
                .colour = colour,
                .halign = HAlign::center,
                .valign = VAlign::middle});
  // The line runs between the two entities' positions, in the caption's colour.
  if (partner) r.draw_line({.x1 = tool.x, .y1 = tool.y, .x2 = partner->x, .y2 = partner->y, .colour = colour});
}

}  // namespace vexo
