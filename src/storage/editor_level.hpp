#pragma once
// The editor's level: every placeholder of the room but the palette preview, which belongs to the
// palette until it is dragged off. What the local-file and store buttons save, and what the store
// buttons clear before a load.
#include <string>

#include "runtime/entity.hpp"

namespace vexo {

class Scene;

// A whole-number field of an entity's type, read through its field table (for entities whose C++
// type this code does not know). False when the type has no such field or it holds no number.
bool whole_field(const Entity& e, const char* name, long long& value);

// The records of the level's placeholders in creation order, joined without separator; empty
// without placeholders.
std::string editor_level_text(Scene& scene);

// Before a store load: every placeholder goes (hints and texts too); the palette, if there is one,
// forgets its preview and makes a fresh one.
void clear_editor_level(Scene& scene);

// A palette button type registers how it makes a fresh preview of its current type (its
// make_preview). The editor's palette is WRAP_EditorButton_choose_tile; stand-ins register under
// their own type names. Every palette keeps its preview in the field my_new_o_created.
struct MakePreviewRegistrar {
  MakePreviewRegistrar(const char* palette_type_name, void (*make_preview)(Entity& palette));
};

}  // namespace vexo
