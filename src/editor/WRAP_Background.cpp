#include "editor/WRAP_Background.hpp"

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "core/type_numbers.hpp"
#include "base/number_text.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "editor/palette_lookup.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "runtime/scene.hpp"

namespace vexo {

// The gravity waits for the next apply; an offset or a scale applies at once. Spelt out per key:
// a function made from a template is not a constant the key table's checks can test in every
// build mode.
#define VEXO_APPLYING_KEY(key, field)                                             \
  RecordKey<WRAP_Background> {                                                    \
    key, #field, [](const WRAP_Background& e) { return number_value(e.field); },  \
        [](WRAP_Background& e, std::string_view v) {                              \
          e.field = read_number_value(v);                                         \
          e.apply_background();                                                   \
        }                                                                         \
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
    VEXO_APPLYING_KEY("bgx", my_bg_offset_x),
    VEXO_APPLYING_KEY("bgy", my_bg_offset_y),
    VEXO_APPLYING_KEY("bgsx", my_bg_scale_x),
    VEXO_APPLYING_KEY("bgsy", my_bg_scale_y),
};

#undef VEXO_APPLYING_KEY

VEXO_DEFINE_RECORD_TYPE(WRAP_Background, type_number::WRAP_Background, "WRAP_Background", "spr_WRAP_Background",
                        kBackgroundKeys)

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
  static const EditVariables kKeys{{"bg", "string"}, {"gx", "real"},   {"gy", "real"},  {"bgx", "real"},
                                   {"bgy", "real"},  {"bgsx", "real"}, {"bgsy", "real"}};
  add_edit_variables(kKeys);
}

bool WRAP_Background::shows_in_editor() {
  // Only the editor shows the level's background, and the palette's offer is no part of the level.
  return active_palette_button(scene()) && palette_preview(scene()) != id();
}

void WRAP_Background::apply_background() {
  if (shows_in_editor()) apply_settings();
}

void WRAP_Background::on_destroy() {
  if (!shows_in_editor()) return;
  BackgroundLayer& layer = scene().background();
  layer.tint = kResetTint;
  layer.sprite = kFallbackImage;
  const SpriteInfo* image = services().sprites().get(kFallbackImage);
  layer.image = image ? image->name : "spr_grid_4x4";
  layer.stretch = false;
  layer.htiled = layer.vtiled = true;
  layer.x = layer.y = 0;
  layer.xscale = layer.yscale = 1;
}

void WRAP_Background::on_right_release() {
  if (!my_flag_editable) return;
  Scene& s = scene();
  // Offset, scale, image, offset ...
  if (destroy_tools<WRAP_platzhalter_tool_BGxy>(s))
    make_tool<WRAP_platzhalter_tool_size_bg>(*this, x, y);
  else if (destroy_tools<WRAP_platzhalter_tool_size_bg>(s))
    make_tool<WRAP_platzhalter_tool_BG_number>(*this, x, y);
  else {
    destroy_tools<WRAP_platzhalter_tool_BG_number>(s);
    make_tool<WRAP_platzhalter_tool_BGxy>(*this, x, y);
  }
}

void WRAP_Background::on_left_release() {
  WRAP_platzhalter_obj_parent::on_left_release();
  // Dropped on the trash can: the reset of the destroy hook stands.
  if (exists()) apply_background();
}

void WRAP_Background::on_end_draw() {
  WRAP_platzhalter_obj_parent::on_end_draw();
  if (my_image_blend != image_blend) {
    my_image_blend = image_blend;
    apply_background();
  }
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
