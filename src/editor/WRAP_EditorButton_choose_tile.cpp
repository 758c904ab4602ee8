/*
 * Offers one placeholder at a time and hands it over to the level once it is moved. Stepping
 * changes my_no and calls make_preview, which replaces the offered entity; on_step compares the
 * entity's position with its starting place and, on a difference, enlarges it, lets go of it and
 * makes the next. The id in my_new_o_created is what separates the offer from the level's own
 * pieces, so it has to be cleared or replaced at the right moment. The free functions use it to
 * leave the offer out of the level text and to refill the palette after a clear.
 */
#include "editor/WRAP_EditorButton_choose_tile.hpp"

#include <vector>

#include "core/level_text.hpp"
#include "core/type_numbers.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/o_rgb_choose.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<WRAP_EditorButton_choose_tile> kWrapEditorButtonChooseTileKeys[] = {
    {.member = VEXO_MEMBER(my_no)},
    {.member = VEXO_MEMBER(my_max_no)},
    {.member = VEXO_MEMBER(my_new_o_created)},
    {.member = VEXO_MEMBER(my_depth_counter)},
    {.member = VEXO_MEMBER(my_creation_offset_x)},
    {.member = VEXO_MEMBER(my_creation_offset_y)},
    {.member = VEXO_MEMBER(my_color_chooser)},
};

VEXO_TYPE(WRAP_EditorButton_choose_tile, kWrapEditorButtonChooseTileKeys)

namespace {

struct PaletteEntry {
  int type;
  const char* caption;
};

// Indexed by my_no. The array bound is kEntries: one entry too many does not compile, but one too
// few leaves a last entry with type 0 and a null caption, so change both together.
constexpr PaletteEntry kPalette[WRAP_EditorButton_choose_tile::kEntries] = {
    {type_number::WRAP_Vexo_Brick, "Brick"},
    {type_number::WRAP_Vexo_IceBrick, "Ice brick"},
    {type_number::WRAP_Vexo_Solid_square, "Solid"},
    {type_number::WRAP_Vexo_Solid_round, "Round solid"},
    {type_number::WRAP_Vexo_MetalBrick, "Metal brick"},
    {type_number::WRAP_Vexo_Needle, "Needle"},
    {type_number::WRAP_Vexo_screw_tool, "Screw tool"},
    {type_number::WRAP_Vexo_create_brick, "Brick maker"},
    {type_number::WRAP_Vexo_screw_fix, "Screw"},
    {type_number::WRAP_Vexo_MetalRing, "Metal ring"},
    {type_number::WRAP_Vexo_Hint, "Hint"},
    {type_number::WRAP_Vexo_Text, "Text"},
    {type_number::WRAP_Vexo_GrabAction, "Grab ball"},
    {type_number::WRAP_Vexo_rollingBrick, "Rolling brick"},
    {type_number::WRAP_Vexo_Gravity, "Gravity turner"},
    {type_number::WRAP_Vexo_gears, "Gear"},
    {type_number::WRAP_o_lock_key, "Key"},
    {type_number::WRAP_o_lock, "Lock"},
    {type_number::WRAP_Vexo_spikes, "Spike strip"},
    {type_number::WRAP_Background, "Background"},
    {type_number::WRAP_link, "Link"},
    {type_number::WRAP_o_spikes, "Spikes"},
    {type_number::WRAP_Vexo_Area_noclick_possable, "No-click area"},
    {type_number::WRAP_o_herz, "Heart"},
    {type_number::WRAP_Vexo_Bubble, "Bubble"},
};

constexpr const char* kFont = "Impact12";

}  // namespace

int palette_type_number(int index) {
  return index >= 0 && index < WRAP_EditorButton_choose_tile::kEntries ? kPalette[index].type : -4;
}

const char* palette_caption(int index) {
  return index >= 0 && index < WRAP_EditorButton_choose_tile::kEntries ? kPalette[index].caption : "";
}

// Asks every palette button in the scene, whereas palette_preview looks only at the first.
bool is_palette_preview(Scene& scene, EntityId id) {
  bool found = false;
  scene.for_each<WRAP_EditorButton_choose_tile>([&](WRAP_EditorButton_choose_tile& p) {
    if (p.my_new_o_created == id) found = true;
  });
  return found;
}

// kNoone has two meanings here: there is no palette, or there is one that currently offers
// nothing.
EntityId palette_preview(const Scene& scene) {
  const auto* palette = scene.first<WRAP_EditorButton_choose_tile>();
  return palette ? palette->my_new_o_created : kNoone;
}

std::string script_placeholders_2_text(Scene& scene) {
  std::string out;
  scene.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (!is_palette_preview(scene, p.id())) append_obj_2_text(out, p);
  });
  return out;
}

void clear_editor_level(Scene& scene) {
  std::vector<EntityId> placeholders;
  // The ids are gathered first and destroyed afterwards, so the walk does not run over a set that
  // is shrinking under it.
  scene.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) { placeholders.push_back(p.id()); });
  destroy_entities(scene, placeholders);
  if (auto* palette = scene.first<WRAP_EditorButton_choose_tile>()) {
    // The preview was among the placeholders destroyed above. Forgetting its id keeps make_preview
    // from destroying it a second time.
    palette->my_new_o_created = kNoone;
    palette->make_preview();
  }
}

void WRAP_EditorButton_choose_tile::on_create() {
  my_depth_counter = 0;
  const o_rgb_choose* chooser = scene().nearest<o_rgb_choose>(x, y);
  my_color_chooser = chooser ? chooser->id() : kNoone;
  my_no = 0;
  my_new_o_created = kNoone;
  // The first offer is already one step away from index 0: with pointer 0 right of the button it
  // is index 1, "Ice brick", otherwise index 24, "Bubble".
  step_palette(services().input().x(0));
}

void WRAP_EditorButton_choose_tile::on_left_release() {
  step_palette(services().input().x(scene().pointer_device()));
}

void WRAP_EditorButton_choose_tile::step_palette(double pointer_x) {
  // A pointer exactly on the centre counts as left. The two checks below wrap the result: 24 + 1 =
  // 25 becomes 0, and 0 - 1 = -1 becomes 24.
  my_no += pointer_x > x ? 1 : -1;
  if (my_no > my_max_no) my_no = 0;
  if (my_no < 0) my_no = my_max_no;
  make_preview();
}

void WRAP_EditorButton_choose_tile::make_preview() {
  Scene& s = scene();
  ++my_depth_counter;
  // The id is still set during this call, so a background preview whose destroy hook runs inside
  // it still counts as the preview and does not reset the room.
  if (my_new_o_created != kNoone) s.destroy(my_new_o_created);
  my_new_o_created = kNoone;
  const TypeInfo* type = TypeRegistry::find(palette_type_number(my_no));
  if (!type || !type->make) return;
  // The counter grows with each preview, so each gets a depth one less than the last: on a button
  // at depth 0 the third gets -3.
  const double d = depth - my_depth_counter;
  Entity& preview = s.create(*type, x + my_creation_offset_x, y + my_creation_offset_y,
                             [d](Entity& e) { e.depth = d; });
  if (!preview.exists()) return;
  const double own = preview.display_width();
  // The shrink is taken off the scale factor, not off the pixels: a button 64 wide and a preview
  // 128 wide give 64 / 128 - 0.07 = 0.43. The width sets both axes, which keeps the proportions,
  // and a preview without width stays at 1.
  const double scale = own > 0 ? display_width() / own - kPreviewShrink : 1;
  preview.image_xscale = scale;
  preview.image_yscale = scale;
  my_new_o_created = preview.id();
}

void WRAP_EditorButton_choose_tile::drop_preview() {
  if (my_new_o_created != kNoone) scene().destroy(my_new_o_created);
  my_new_o_created = kNoone;
}

void WRAP_EditorButton_choose_tile::on_step() {
  Scene& s = scene();
  Entity* preview = s.find(my_new_o_created);
  // A preview destroyed by something else (the selection delete) is forgotten.
  if (!preview) my_new_o_created = kNoone;
  // The exact comparison works because make_preview placed the entity with the same sums. Moving
  // the button itself would count as a drag too.
  if (preview && (preview->x != x + my_creation_offset_x || preview->y != y + my_creation_offset_y)) {
    // Dragged off: it joins the level at its full size, and the palette offers another.
    preview->image_xscale = 1.0;
    preview->image_yscale = 1.0;
    const double w = preview->sprite_width(), h = preview->sprite_height();
    // Each axis is fitted on its own, so the piece ends up square: a sprite of 50 by 200 gets
    // scales 2 and 0.5. A side of zero keeps the 1.0 from above.
    if (w > 0) preview->image_xscale = kPlacedSize / w;
    if (h > 0) preview->image_yscale = kPlacedSize / h;
    // Must come before make_preview, which would otherwise destroy the piece that has just joined
    // the level.
    my_new_o_created = kNoone;
    make_preview();
  }
  // Looked up again because make_preview may have put another entity here. The offer follows the
  // colour chooser every step, while a piece dragged off keeps the tint it had.
  if (Entity* now = s.find(my_new_o_created)) {
    const Entity* chooser = s.find(my_color_chooser);
    now->image_blend = chooser ? script_RGBcolor_2_VexoColor(chooser->image_blend) : kWhite;
  }
}

void WRAP_EditorButton_choose_tile::on_end_draw() {
  Renderer& r = services().renderer();
  const double half_h = display_height() / 2;
  TextDraw label{.text = palette_caption(my_no), .font = kFont, .x = x, .y = y - half_h - 2, .colour = kWhite,
                 .halign = HAlign::center, .valign = VAlign::bottom};
  r.draw_text(label);
  label.text = "<  palette  >";
  label.y = y + half_h + 2;
  label.valign = VAlign::top;
  r.draw_text(label);
}

}  // namespace vexo
