/*
 * Looks up the palette button by type name and reads its offered placeholder by field name,
 * answering null or kNoone when either is absent.
 */
#include "editor/palette_lookup.hpp"

#include "runtime/scene.hpp"

namespace vexo {

Entity* active_palette_button(Scene& scene) {
  const TypeInfo* palette = TypeRegistry::find(kPaletteButtonType);
  return palette ? scene.first(*palette) : nullptr;
}

EntityId palette_preview(Scene& scene) {
  Entity* button = active_palette_button(scene);
  EntityId id = kNoone;
  return button && whole_field(*button, "my_new_o_created", id) ? id : kNoone;
}

}  // namespace vexo
