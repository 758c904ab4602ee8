#include "editor/WRAP_Background.hpp"

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "core/type_numbers.hpp"
#include "core/value_text.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "runtime/scene.hpp"

namespace vexo {

// The gravity waits for the next apply; an offset or a scale applies at once.
template <double WRAP_Background::*Field>
constexpr RecordKey<WRAP_Background> applying(std::string_view key, std::string_view long_form) {
  return {key, long_form, [](const WRAP_Background& e) { return number_value(e.*Field); },
          [](WRAP_Background& e, std::string_view v) {
            e.*Field = read_number_value(v);
            e.apply_background();
          }};
}

constexpr RecordKey<WRAP_Background> kBackgroundKeys[] = {
    {"bg", "", [](const WRAP_Background& e) { return e.my_background_image_name; },
     [](WRAP_Background& e, std::string_view v) {
       e.my_background_image_name.assign(v);
       e.my_background_image = background_position_of_name(globals(e.scene()), v);
       e.apply_background();
     }},
    {"gx", "my_gravity_x", &WRAP_Background::my_gravity_x, RecordKind::number},
    {"gy", "my_gravity_y", &WRAP_Background::my_gravity_y, RecordKind::number},
    applying<&WRAP_Background::my_bg_offset_x>("bgx", "my_bg_offset_x"),
    applying<&WRAP_Background::my_bg_offset_y>("bgy", "my_bg_offset_y"),
    applying<&WRAP_Background::my_bg_scale_x>("bgsx", "my_bg_scale_x"),
    applying<&WRAP_Background::my_bg_scale_y>("bgsy", "my_bg_scale_y"),
};

VEXO_DEFINE_RECORD_TYPE(WRAP_Background, type_number::WRAP_Background, "WRAP_Background", "spr_WRAP_Background",
                        kBackgroundKeys)

namespace {

// The editor room's palette button: only while one is active does the level's background show.
bool editor_palette_active(Scene& scene) {
  const TypeInfo* palette = TypeRegistry::find("WRAP_EditorButton_choose_tile");
  return palette && scene.first(*palette);
}

}  // namespace

void WRAP_Background::on_create() {
  take_catalogue_row(type_number::WRAP_Background);
  my_gravity_x = 0;
  my_gravity_y = 10;
  my_background_image = 0;
  my_background_image_name.clear();
  my_background_image_id = kDefaultImage;
  my_bg_offset_x = my_bg_offset_y = 0;
  my_bg_scale_x = my_bg_scale_y = 1;
  my_image_blend = image_blend;
  add_edit_variable("bg", "string");
  for (const char* key : {"gx", "gy", "bgx", "bgy", "bgsx", "bgsy"}) add_edit_variable(key, "real");
}

void WRAP_Background::apply_background() {
  if (editor_palette_active(scene())) apply_settings();
}

void WRAP_Background::apply_settings() {
  Scene& s = scene();
  const Globals& g = globals(s);
  s.set_gravity(my_gravity_x, my_gravity_y);
  const int last = static_cast<int>(g.global_list_of_BackGrounds_id.size()) - 1;
  if (last < 0) return;
  if (my_background_image > last) my_background_image = 0;
  if (my_background_image < 0) my_background_image = last;
  my_background_image_name = g.global_list_of_BackGrounds_name[my_background_image];
  my_background_image_id = g.global_list_of_BackGrounds_id[my_background_image];
  const SpriteCatalog& sprites = services().sprites();
  if (!sprites.get(my_background_image_id)) {
    my_background_image_id = kFallbackImage;
    my_background_image_name = "spr_grid_4x4";
  }
  my_text = my_background_image_name;
  BackgroundLayer& layer = s.background();
  layer.tint = image_blend;
  layer.sprite = my_background_image_id;
  const SpriteInfo* image = sprites.get(my_background_image_id);
  layer.image = image ? image->name : my_background_image_name;
  layer.htiled = layer.vtiled = true;
  layer.x = my_bg_offset_x;
  layer.y = my_bg_offset_y;
  layer.xscale = my_bg_scale_x;
  layer.yscale = my_bg_scale_y;
}

void WRAP_Background::spawn_live_body() {
  spark();
  apply_background();
  scene().deactivate(*this);
}

void WRAP_Background::fields(FieldList<WRAP_Background>& f) {
  f.add("my_gravity_x", &WRAP_Background::my_gravity_x);
  f.add("my_gravity_y", &WRAP_Background::my_gravity_y);
  f.add("my_background_image", &WRAP_Background::my_background_image);
  f.add("my_background_image_name", &WRAP_Background::my_background_image_name);
  f.add("my_background_image_id", &WRAP_Background::my_background_image_id);
  f.add("my_bg_offset_x", &WRAP_Background::my_bg_offset_x);
  f.add("my_bg_offset_y", &WRAP_Background::my_bg_offset_y);
  f.add("my_bg_scale_x", &WRAP_Background::my_bg_scale_x);
  f.add("my_bg_scale_y", &WRAP_Background::my_bg_scale_y);
}

}  // namespace vexo
