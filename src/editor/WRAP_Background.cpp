/*
 * Writes a background placeholder's image, tint, offset and scale to the room's background layer,
 * and its gravity to the scene. Several key setters, the drop of a drag and a per-frame tint check
 * call apply_background, which goes on to apply_settings only while shows_in_editor holds.
 * apply_settings turns the catalogue position into a name and a sprite id and then fills the
 * layer. Destroying the placeholder puts the grid image back under the same condition, and right
 * clicks cycle through its adjusting tools.
 */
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
#define VEXO_APPLYING_KEY(record_key, member_name)                                               \
  {                                                                                               \
    .member = VEXO_MEMBER(member_name), .key = record_key, .long_form = #member_name, .tag = "real", \
    .set = [](WRAP_Background& e, std::string_view v) {                                           \
      e.member_name = read_number_value(v);                                                       \
      e.apply_background();                                                                       \
    }                                                                                             \
  }

constexpr Key<WRAP_Background> kBackgroundKeys[] = {
    // The image by its name, which finds its place in the background catalogue.
    {.key = "bg",
     .tag = "string",
     .get = [](const WRAP_Background& e) { return e.my_background_image_name; },
     .set =
         [](WRAP_Background& e, std::string_view v) {
           // The name stored here is provisional: when the apply goes through, apply_settings
           // replaces it with the catalogue's name at the position found on the next line.
           e.my_background_image_name.assign(v);
           e.my_background_image = background_position_of_name(globals(e.scene()), v);
           e.apply_background();
         }},
    {.member = VEXO_MEMBER(my_gravity_x), .key = "gx", .long_form = "my_gravity_x", .tag = "real"},
    {.member = VEXO_MEMBER(my_gravity_y), .key = "gy", .long_form = "my_gravity_y", .tag = "real"},
    {.member = VEXO_MEMBER(my_background_image)},
    {.member = VEXO_MEMBER(my_background_image_name)},
    {.member = VEXO_MEMBER(my_background_image_id)},
    VEXO_APPLYING_KEY("bgx", my_bg_offset_x),
    VEXO_APPLYING_KEY("bgy", my_bg_offset_y),
    VEXO_APPLYING_KEY("bgsx", my_bg_scale_x),
    VEXO_APPLYING_KEY("bgsy", my_bg_scale_y),
};

#undef VEXO_APPLYING_KEY

VEXO_RECORD_TYPE(WRAP_Background, kBackgroundKeys)

void WRAP_Background::on_create() { my_image_blend = image_blend; }

// Needs both an active palette button and an id other than the one the palette holds as its
// preview. Creation, tinting and destruction of a mere offer therefore leave the room's layer
// alone.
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

// The open tool is itself the state of the cycle: destroy_tools tells whether it removed one of
// that type, and that decides which tool follows. No field has to be kept in step.
void WRAP_Background::on_right_release() {
  if (!my_flag_editable) return;
  Scene& s = scene();
  // Offset, scale, image, offset ...
  if (destroy_tools<WRAP_platzhalter_tool_BGxy>(s))
    make_tool<WRAP_platzhalter_tool_size_bg>(*this, x, y);
  else if (destroy_tools<WRAP_platzhalter_tool_size_bg>(s))
    make_tool<WRAP_platzhalter_tool_BG_number>(*this, x, y);
  else {
    // Reached with the image tool open or with no tool at all, so the result is ignored and both
    // cases go on to the offset tool.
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
  // The tint is compared each frame because other code, such as the palette's on_step, assigns
  // image_blend directly and no setter runs. The new value is remembered even if apply_background
  // then declines to act.
  if (my_image_blend != image_blend) {
    my_image_blend = image_blend;
    apply_background();
  }
}

void WRAP_Background::apply_settings() {
  Scene& s = scene();
  const Globals& g = globals(s);
  // Gravity comes before the catalogue check, so an empty catalogue still sets it and leaves the
  // layer as it was.
  s.set_gravity(my_gravity_x, my_gravity_y);
  const int last = static_cast<int>(g.global_list_of_BackGrounds_id.size()) - 1;
  if (last < 0) return;
  // Positions wrap at both ends. With five images last is 4: 5 becomes 0 and -1 becomes 4. It is
  // no modulo, so 7 also becomes 0.
  if (my_background_image > last) my_background_image = 0;
  if (my_background_image < 0) my_background_image = last;
  my_background_image_name = g.global_list_of_BackGrounds_name[my_background_image];
  my_background_image_id = g.global_list_of_BackGrounds_id[my_background_image];
  const SpriteCatalog& sprites = services().sprites();
  // A catalogue id without a sprite falls back to the grid. my_background_image keeps its
  // position, so the next apply tries the catalogue entry again.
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
  // Deactivated rather than destroyed: on_destroy would reset the layer just written.
  // WRAP_Test_StartStop::edit activates the placeholders again.
  scene().deactivate(*this);
}

}  // namespace vexo
