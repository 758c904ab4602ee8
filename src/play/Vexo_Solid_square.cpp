/*
 * Gives a tinted solid a separate zone entity, animates it and removes it again. The solid holds
 * the zone by id in my_influence, where kNoone means no zone: on_create arms a timer, the timer
 * runs make_zone, and on_step then moves the zone along with the solid. The zone does its own work
 * on bricks, comparing their my_color with its own.
 */
#include "play/Vexo_Solid_square.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/colour_cue.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_Solid_square> kVexoSolidSquareKeys[] = {
    {.member = VEXO_MEMBER(my_WRAP_type)},
    {.member = VEXO_MEMBER(my_increase_hx)},
    {.member = VEXO_MEMBER(my_increase_hy)},
};

VEXO_TYPE(Vexo_Solid_square, kVexoSolidSquareKeys, kFixtureKeys<Vexo_Solid_square>)
VEXO_TYPE(Vexo_Solid_round)
VEXO_TYPE(Vexo_Solid_Influence)

namespace {
constexpr FixtureRules kSolidRules{.rounded_edge_box = false, .circle_equal_scales = true};
}  // namespace

void Vexo_Solid_square::on_create() {
  my_WRAP_type = placeholder_of(type(), my_WRAP_type);
  link2_list.clear();
  my_influence = kNoone;
  set_material("box", 0, 0.2);
  // The zone waits for this timer, so a tint given to the solid after on_create still counts.
  set_timer(1, 1);
  cue_sprite_ = services().sprites().number("spr_colour_cue");
  rebuild_fixture();
}

void Vexo_Solid_square::rebuild_fixture() { rebuild_body_fixture(*this, *this, kSolidRules); }

// The old zone goes first, since its id is about to be overwritten. A later change of image_blend
// reaches the zone and the cue only when this runs again.
void Vexo_Solid_square::make_zone() {
  if (my_influence != kNoone) scene().destroy(my_influence);
  my_influence = kNoone;
  my_color = image_blend;
  if (my_color == kWhite) return;
  const int tint = image_blend;
  const int sprite = sprite_index;
  // Just behind the solid, so the glow never hides the bricks resting in it.
  const double behind = depth + 1;
  auto& zone = scene().create<Vexo_Solid_Influence>(x, y, [&](Vexo_Solid_Influence& z) {
    z.depth = behind;
    z.sprite_index = sprite;
  });
  // Set after create because the zone's on_create copies image_blend before it holds the tint;
  // my_color would otherwise miss it.
  zone.image_blend = tint;
  zone.my_color = tint;
  my_influence = zone.id();
}

void Vexo_Solid_square::on_timer(int timer) {
  if (timer == 1) make_zone();
}

void Vexo_Solid_square::on_step() {
  auto* zone = scene().find<Vexo_Solid_Influence>(my_influence);
  if (!zone) return;
  // Seconds plus a phase from the position, so solids 100 pixels apart along one axis swing 0.1
  // radian out of step. The zone bobs 10 pixels either way and its alpha runs between 0.2 and 1;
  // at scale 1 and increase 1 it is drawn at 1.4.
  const double t = (services().clock().now_ms() + x + y) / 1000;
  zone->x = static_cast<double>(x);
  zone->y = y + 10 * std::sin(t);
  zone->image_xscale = my_increase_hx * image_xscale + 0.4;
  zone->image_yscale = my_increase_hy * image_yscale + 0.4;
  zone->image_angle = static_cast<double>(image_angle);
  zone->image_alpha = 0.6 + 0.4 * std::cos(t);
}

void Vexo_Solid_square::on_end_draw() {
  draw_lines_to(*this, link2_list);
  if (my_influence != kNoone) draw_colour_cue(*this, cue_sprite_, my_color);
}

// The zone is an entity of its own and would outlive the solid, still refilling bricks, if it were
// not destroyed here.
void Vexo_Solid_square::on_destroy() {
  if (my_influence != kNoone) scene().destroy(my_influence);
  my_influence = kNoone;
  link2_list.clear();
}

void Vexo_Solid_round::on_create() {
  set_material("circle", 0, 0.2);
  rebuild_fixture();
}

void Vexo_Solid_Influence::on_create() { my_color = image_blend; }

void Vexo_Solid_Influence::on_step() {
  // The cast relies on the query being limited to Vexo_Brick's type.
  auto* brick = static_cast<Vexo_Brick*>(scene().first_overlapping(*this, Vexo_Brick::static_type(), near_bricks_));
  if (brick && brick->my_color == my_color) brick->my_ok = Vexo_Brick::kFullOk;
}

}  // namespace vexo
