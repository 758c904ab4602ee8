#include "editor/palette_lookup.hpp"

#include <charconv>
#include <string>

#include "runtime/scene.hpp"

namespace vexo {

Entity* active_palette_button(Scene& scene) {
  const TypeInfo* palette = TypeRegistry::find(kPaletteButtonType);
  return palette ? scene.first(*palette) : nullptr;
}

EntityId palette_preview(Scene& scene) {
  Entity* button = active_palette_button(scene);
  if (!button) return kNoone;
  const FieldDef* field = button->type().field("my_new_o_created");
  if (!field || !field->get) return kNoone;
  const std::string text = field->get(*button);
  EntityId id = kNoone;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc() && end == text.data() + text.size() ? id : kNoone;
}

}  // namespace vexo
