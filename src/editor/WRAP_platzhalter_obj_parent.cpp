#include "editor/WRAP_platzhalter_obj_parent.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/type_numbers.hpp"
#include "editor/WRAP_EditorButton_choose_tile.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/catalogue.hpp"
#include "editor/WRAP_platzhalter_tool_parent.hpp"
#include "editor/grid_snap.hpp"
#include "editor/placeholder_ids.hpp"
#include "platform/input.hpp"
#include "runtime/physics.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/fixture.hpp"
#include "runtime/image_area.hpp"
#include "runtime/scene.hpp"

namespace vexo {

// A placeholder's record: its position and looks (the image keys are answered nearer the root,
// for every placeholder) and its id; the caption is written by the types that list it.
constexpr Key<WRAP_platzhalter_obj_parent> kPlaceholderKeys[] = {
    {.member = VEXO_MEMBER(my_text), .key = "txt", .long_form = "my_text", .kind = KeyKind::caption},
    {.member = VEXO_MEMBER(my_color)},
    // A link writes "0" for no end, so no placeholder holds an id below the first: an id read
    // below it (files of older editors gave the first piece 0) is taken as the first, and moves
    // on from there when that one is taken.
    {.member = VEXO_MEMBER(my_id),
     .key = "mid",
     .long_form = "my_id",
     .tag = "real",
     .set = [](WRAP_platzhalter_obj_parent& e, std::string_view v) {
       e.my_id = std::max(read_whole_value(v), WRAP_platzhalter_obj_parent::kFirstId);
     }},
    {.member = VEXO_MEMBER(my_follow_mouse)},
    {.member = VEXO_MEMBER(my_obj_while_running)},
    {.member = VEXO_MEMBER(WRAP_instead_of_Vexo_type)},
    {.member = VEXO_MEMBER(my_flag_linkable)},
    {.member = VEXO_MEMBER(my_flag_editable)},
};

VEXO_RECORD_TYPE(WRAP_platzhalter_obj_parent, kPlacedKeys<WRAP_platzhalter_obj_parent>, kPlaceholderKeys)

namespace {

constexpr const char* kCaptionFont = "Impact12";
constexpr double kIdRise = 20;  // the id is drawn this far above the position
// The id sits on a dark badge, so it reads on white bricks and on the light grid alike.
constexpr int kBadge = 0x3c322b;  // slate (red in the low byte)
constexpr double kBadgeAlpha = 0.85, kBadgePad = 2;

// The trash can is an editor button; outside the editor room there is none.
bool over_trash_can(Scene& scene, double x, double y) {
  const TypeInfo* trash = TypeRegistry::find("WRAP_Trashcan");
  return trash && scene.first_at(*trash, x, y);
}

// While destroy_entities runs: the placeholders it has destroyed, whose link ends it clears.
std::unordered_set<EntityId>* g_batch_destroyed = nullptr;

void clear_link_ends(Scene& scene, const std::unordered_set<EntityId>& gone) {
  scene.for_each<WRAP_link>([&gone](WRAP_link& link) {
    if (gone.count(link.my_link1)) link.my_link1 = kNoone;
    if (gone.count(link.my_link2)) link.my_link2 = kNoone;
  });
}

}  // namespace

void destroy_entities(Scene& scene, const std::vector<EntityId>& ids) {
  std::unordered_set<EntityId> gone;
  std::unordered_set<EntityId>* outer = std::exchange(g_batch_destroyed, &gone);
  for (EntityId id : ids)
    if (Entity* e = scene.find(id)) scene.destroy(*e);
  g_batch_destroyed = outer;
  if (!gone.empty()) clear_link_ends(scene, gone);
}

WRAP_platzhalter_obj_parent* placeholder_at_drop(Scene& scene, double x, double y) {
  WRAP_platzhalter_obj_parent* found = nullptr;
  double found_distance = 0;
  scene.for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    ImageArea area;
    const double d = image_area(p, area) ? area_distance(area, x, y) : std::hypot(p.x - x, p.y - y);
    if (d > kDropReach) return;
    if (!found || p.depth < found->depth || (p.depth == found->depth && d < found_distance)) {
      found = &p;
      found_distance = d;
    }
  });
  return found;
}

void WRAP_platzhalter_obj_parent::on_create() {
  if (const CatalogueRow* row = catalogue_row_of(type())) {
    WRAP_instead_of_Vexo_type = row->live_type;
    my_flag_linkable = row->link_end;
    size_rule_ = row->size;
    spawn_form_ = row->form;
  }
  set_timer(kAllocateIdTimer, 1);
}

void WRAP_platzhalter_obj_parent::on_destroy() {
  if (g_batch_destroyed) {
    g_batch_destroyed->insert(id());
    return;
  }
  clear_link_ends(scene(), {id()});
}

void WRAP_platzhalter_obj_parent::on_record_timer(int timer) {
  if (timer == kSpawnTimer)
    spawn_live_body();
  else if (timer == kAllocateIdTimer)
    allocate_id();
}

void WRAP_platzhalter_obj_parent::allocate_id() {
  // The result of going round the others, moving up on every clash, until a round meets none;
  // read off the census, which the next placeholder to run sees with this one's new id.
  Scene& s = scene();
  PlaceholderIds& ids = PlaceholderIds::of(s);
  // The palette's preview belongs to the palette, not to the level: a piece that comes with the
  // id the preview holds (a loaded level, a restored step) keeps it, and the preview moves on, so
  // that the links of the level still name their ends.
  auto* preview = s.find<WRAP_platzhalter_obj_parent>(palette_preview(s));
  if (!preview || preview == this || !exists()) {
    my_id = ids.move_to_free(my_id, exists());
    return;
  }
  my_id = ids.move_to_free(my_id, true, preview->my_id);
  if (my_id == preview->my_id) preview->my_id = ids.move_to_free(preview->my_id, true);
}

void WRAP_platzhalter_obj_parent::spark() {
  services().renderer().effect({.kind = EffectKind::spark, .size = effect_size::large, .x = x, .y = y, .colour = image_blend});
}

Entity& WRAP_platzhalter_obj_parent::create_live_entity(const TypeInfo& type) {
  const double d = depth;
  Entity& live = scene().create(type, x, y, [d](Entity& e) { e.depth = d; });
  live.image_xscale = static_cast<double>(image_xscale);
  live.image_yscale = static_cast<double>(image_yscale);
  live.image_angle = static_cast<double>(image_angle);
  live.image_blend = image_blend;
  live.image_alpha = image_alpha;
  return live;
}

void WRAP_platzhalter_obj_parent::spawn_live_body() {
  Scene& s = scene();
  const TypeInfo* live_type = WRAP_instead_of_Vexo_type == -4 ? nullptr : TypeRegistry::find(WRAP_instead_of_Vexo_type);
  if (live_type && live_type->make) {
    Entity& live = create_live_entity(*live_type);
    if (spawn_form_ != SpawnForm::bare) my_obj_while_running = live.id();
    if (spawn_form_ == SpawnForm::base && live.exists()) {
      if (auto* body = dynamic_cast<FixtureFields*>(&live)) body->rebuild_fixture();
      services().physics().set_rotation(live, -image_angle);
    }
  }
  if (spawn_form_ != SpawnForm::bare) spark();
  s.deactivate(*this);
}

// ---- dragging

void WRAP_platzhalter_obj_parent::on_left_press() {
  if (!my_flag_editable || my_follow_mouse != 0) return;
  my_follow_mouse = 1;
  my_follow_device = scene().pointer_device();
}

void WRAP_platzhalter_obj_parent::on_mouse_leave() {
  if (my_follow_mouse != 1 || scene().pointer_device() != my_follow_device) return;
  scene().for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) { p.my_follow_mouse = 0; });
  my_follow_mouse = 2;
}

void WRAP_platzhalter_obj_parent::drag_step() {
  if (my_follow_mouse != 2) return;
  const Point at = snapped_pointer(scene(), my_follow_device);
  x = at.x;
  y = at.y;
  if (!services().input().any_held(my_follow_device)) my_follow_mouse = 0;
}

void WRAP_platzhalter_obj_parent::on_left_release() {
  my_follow_mouse = 0;
  const Input& in = services().input();
  const int dev = scene().pointer_device();
  if (over_trash_can(scene(), in.x(dev), in.y(dev))) scene().destroy(*this);
}

// ---- tools

void WRAP_platzhalter_obj_parent::on_right_release() {
  if (my_flag_editable) cycle_tools();
}

void WRAP_platzhalter_obj_parent::cycle_tools() {
  Scene& s = scene();
  if (destroy_tools<WRAP_platzhalter_tool_angle>(s)) {
    make_tool<WRAP_platzhalter_tool_size>(*this, x, y);
  } else {
    destroy_tools<WRAP_platzhalter_tool_size>(s);
    make_tool<WRAP_platzhalter_tool_angle>(*this, x, y);
  }
}

// ---- size, drawing, room edges

void WRAP_platzhalter_obj_parent::on_end_step() {
  switch (size_rule_) {
    case SizeRule::square: image_yscale = static_cast<double>(image_xscale); break;
    case SizeRule::one:
      image_xscale = 1.0;
      image_yscale = 1.0;
      break;
    case SizeRule::none: break;
  }
}

void WRAP_platzhalter_obj_parent::draw_caption_and_id() {
  Renderer& r = services().renderer();
  if (!my_text.empty())
    r.draw_text({.text = my_text, .font = kCaptionFont, .x = x, .y = y, .colour = my_color,
                  .halign = HAlign::center, .valign = VAlign::middle});
  if (!my_flag_linkable) return;
  const std::string id = std::to_string(my_id);
  const double top = y - kIdRise;
  const TextSize size = r.measure_text(id, kCaptionFont);
  const RectangleDraw badge{.x1 = x - kBadgePad - 1, .y1 = top - kBadgePad + 1, .x2 = x + size.width + kBadgePad,
                            .y2 = top + size.height + kBadgePad - 2, .colour = kBadge, .alpha = kBadgeAlpha};
  r.draw_rectangle(badge);
  RectangleDraw rim = badge;
  rim.colour = kWhite;
  rim.alpha = 0.7;
  rim.outline = true;
  r.draw_rectangle(rim);
  r.draw_text({.text = id, .font = kCaptionFont, .x = x, .y = top, .colour = my_color});
}

void WRAP_platzhalter_obj_parent::draw_zone_preview() {
  if (image_blend == kWhite) return;  // a white solid makes no zone
  const int number = S2TXT_object_type;
  if (number != type_number::WRAP_Vexo_Solid_square && number != type_number::WRAP_Vexo_Solid_round) return;
  const TypeInfo* live = TypeRegistry::find(WRAP_instead_of_Vexo_type);
  const int sprite = live ? services().sprites().number(live->sprite) : -1;
  if (sprite < 0) return;
  // The zone's size rule (Vexo_Solid_square::on_step), still, at its mean brightness.
  services().renderer().draw_sprite({.sprite = sprite,
                                     .x = x,
                                     .y = y,
                                     .xscale = image_xscale + 0.4,
                                     .yscale = image_yscale + 0.4,
                                     .angle = image_angle,
                                     .colour = image_blend,
                                     .alpha = 0.35 * image_alpha});
}

void WRAP_platzhalter_obj_parent::on_draw() {
  draw_zone_preview();
  draw_self();
}

void WRAP_platzhalter_obj_parent::on_end_draw() {
  draw_caption_and_id();
  drag_step();
}

void WRAP_platzhalter_obj_parent::on_outside_room() {
  const double w = scene().room_width(), h = scene().room_height();
  if (w > 0) x = std::fmod(static_cast<double>(x), w);
  if (h > 0) y = std::fmod(static_cast<double>(y), h);
}

}  // namespace vexo
