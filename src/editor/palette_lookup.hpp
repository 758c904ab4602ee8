#pragma once
// The editor room's palette button, found by its type name: placeholders and tools only need to
// know whether it is there and which placeholder it is offering, and rooms without it (every
// room but the editor) simply have none.
#include "runtime/entity.hpp"

namespace vexo {

inline constexpr const char* kPaletteButtonType = "WRAP_EditorButton_choose_tile";

// The first active palette button; null when there is none.
Entity* active_palette_button(Scene& scene);
// The placeholder the palette button offers (its `my_new_o_created`); kNoone without either.
EntityId palette_preview(Scene& scene);

}  // namespace vexo
