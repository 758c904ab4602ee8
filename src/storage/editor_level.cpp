/*
 * Reads the level out of the scene as text, and empties the scene for another level. The palette's
 * preview is a placeholder like the level's own, so both ways need the palette button: reading
 * skips the preview by its id, clearing destroys it with the rest and has the palette make a new
 * one.
 */
#include "storage/editor_level.hpp"

#include <charconv>
#include <map>
#include <string>

#include "core/level_text.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr const char* kPaletteType = "WRAP_EditorButton_choose_tile";
constexpr const char* kPreviewField = "my_new_o_created";

using MakePreview = void (*)(Entity&);

// Palette type names and their make_preview; the editor's palette is one even before it registers.
std::map<std::string, MakePreview>& palettes() {
  // A static inside the function is built at the first call, so a registrar running during the
  // static initialisation of another source file finds the map ready.
  static std::map<std::string, MakePreview> m{{kPaletteType, nullptr}};
  return m;
}

// The first palette button of the scene, and its make_preview.
Entity* palette_button(Scene& scene, MakePreview* make_preview = nullptr) {
  // The map goes by name, so with two palette types in the scene the lower name wins.
  for (const auto& [name, maker] : palettes()) {
    const TypeInfo* type = TypeRegistry::find(name);
    if (Entity* palette = type ? scene.first(*type) : nullptr) {
      if (make_preview) *make_preview = maker;
      return palette;
    }
  }
  return nullptr;
}

}  // namespace

MakePreviewRegistrar::MakePreviewRegistrar(const char* palette_type_name, void (*make_preview)(Entity&)) {
  palettes()[palette_type_name] = make_preview;
}

bool whole_field(const Entity& e, const char* name, long long& value) {
  const FieldDef* field = e.type().field(name);
  if (!field || !field->get) return false;
  const std::string text = field->get(e);
  // The number must fill the whole text: "12" passes, while "12.5" stops at the point and gives
  // false, with 12 already in `value`.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

namespace {
// The preview of the scene's palette button, the editor's or a registered stand-in's.
EntityId preview_of_palette(Scene& scene) {
  Entity* palette = palette_button(scene);
  long long id = kNoone;
  return palette && whole_field(*palette, kPreviewField, id) ? static_cast<EntityId>(id) : kNoone;
}
}  // namespace

std::string editor_level_text(Scene& scene) {
  const EntityId preview = preview_of_palette(scene);
  std::string text;
  scene.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (p.id() != preview) append_obj_2_text(text, p);
  });
  return text;
}

void clear_editor_level(Scene& scene) {
  // The sweep comes before make_preview, or the fresh preview would be destroyed with the rest.
  scene.for_each<WRAP_platzhalter_obj_parent>([&scene](WRAP_platzhalter_obj_parent& p) { scene.destroy(p); });
  MakePreview make_preview = nullptr;
  Entity* palette = palette_button(scene, &make_preview);
  if (!palette) return;
  if (const FieldDef* field = palette->type().field(kPreviewField); field && field->set)
    field->set(*palette, std::to_string(kNoone));
  if (make_preview) make_preview(*palette);
}

}  // namespace vexo
