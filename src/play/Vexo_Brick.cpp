/*
 * Runs the bricks' colour state, clicks, losses and markers. Creation takes the material from a
 * table by type and arms two timers: one reads the final colour a frame later, the other lowers
 * my_ok about once a second for coloured bricks. Each step a matching zone refills my_ok, so a
 * coloured brick counts as in order only while zones keep topping it up; a white one stays full.
 * Pointer messages pass a chain of refusals before a white brick is destroyed. Colour, counter and
 * failure also decide which hooks the brick needs, so changes to them must go through the tracked
 * fields.
 */
#include "play/Vexo_Brick.hpp"

#include <algorithm>
#include <numbers>

#include "core/type_numbers.hpp"
#include "platform/audio.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "runtime/physics.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "play/colour_cue.hpp"
#include "play/pause.hpp"
#include "play/tool_home.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_Brick> kVexoBrickKeys[] = {
    {.member = VEXO_MEMBER(my_color)},
    {.member = VEXO_MEMBER(my_ok)},
    {.member = VEXO_MEMBER(my_bricktype)},
};

VEXO_TYPE(Vexo_Brick, kVexoBrickKeys, kFixtureKeys<Vexo_Brick>)
VEXO_TYPE(Vexo_IceBrick)
VEXO_TYPE(Vexo_MetalBrick)
VEXO_TYPE(Vexo_rollingBrick)
VEXO_TYPE(Vexo_Bubble)

namespace {

constexpr int kSoundPriority = 10;
constexpr double kFastSpeed = 0.5;  // pixels per frame
constexpr FixtureRules kBrickRules{.rounded_edge_box = true, .circle_equal_scales = true};

void play_sound(Entity& e, const char* name) {
  e.services().audio().play(name, kSoundPriority);
}

int sprite_number(const Entity& e, const char* name) {
  return e.services().sprites().number(name);
}

// What sets one brick kind apart: its kind name and its material. A type
// of the family without a row of its own takes its nearest ancestor's.
struct BrickKind {
  // The function is stored instead of the type itself, so the table can be a compile-time
  // constant.
  const TypeInfo& (*type)();
  const char* bricktype;
  const char* shape;
  double density, friction;
};

constexpr BrickKind kBrickKinds[] = {
    {&Vexo_Brick::static_type, "normalbrick", "box", 0.5, 0.2},
    {&Vexo_IceBrick::static_type, "ice", "rounded_edge_box", 0.7, 0.02},
    {&Vexo_MetalBrick::static_type, "metal", "box", 1, 0.2},
    {&Vexo_MetalRing::static_type, "ring", "circle", 0.7, 0.02},
    {&Vexo_rollingBrick::static_type, "round", "circle", 0.7, 0.2},
    {&Vexo_Bubble::static_type, "round", "circle", 0.7, 0.2},
};

const BrickKind& brick_kind(const TypeInfo& type) {
  // The outer loop climbs the ancestors, so the nearest one with a row wins whatever the table's
  // order. A type with no match at all gets the first row.
  for (const TypeInfo* t = &type; t; t = t->parent)
    for (const BrickKind& k : kBrickKinds)
      if (&k.type() == t) return k;
  return kBrickKinds[0];
}

}  // namespace

// ---- Vexo_Brick

void Vexo_Brick::on_create() {
  const BrickKind& kind = brick_kind(type());
  my_color = image_blend;
  my_ok = my_color == kWhite ? kFullOk : 0;
  my_failed = false;
  my_bricktype = kind.bricktype;
  if (my_color != kWhite) set_timer(0, scene().room_speed());
  // Reads the colour again a frame later, to catch a tint given after this hook has run.
  set_timer(1, 1);
  // The material has to be set before rebuild_fixture below, which builds the body's fixture from
  // these fields.
  set_material(kind.shape, kind.density, kind.friction);
  locked_sprite_ = sprite_number(*this, "spr_locked");
  not_ok_sprite_ = sprite_number(*this, "spr_boss_cannonball");
  cue_sprite_ = sprite_number(*this, "spr_colour_cue");
  rebuild_fixture();
}

void Vexo_Brick::rebuild_fixture() { rebuild_body_fixture(*this, *this, kBrickRules); }

bool Vexo_Brick::white() const { return my_color == kWhite; }

// Starts from all hooks of the type and removes those that would do nothing now. Step, end-step
// and end-draw can go only if the base class finds them idle too; begin-draw depends on my_failed
// alone. Hooks declared by a class below Vexo_Brick are put back, because this method cannot know
// what they do. A new effect in one of these hooks needs its condition added here, or it will not
// run.
std::uint32_t Vexo_Brick::needed_hooks() const {
  const std::uint32_t body = idle_hooks();
  std::uint32_t idle = body & hook_bit(HookKind::end_step);
  if ((body & hook_bit(HookKind::step)) && my_ok == kFullOk) idle |= hook_bit(HookKind::step);
  if (!my_failed) idle |= hook_bit(HookKind::begin_draw);
  if ((body & hook_bit(HookKind::end_draw)) && white() && !my_locked && in_order()) idle |= hook_bit(HookKind::end_draw);
  return type().hooks & ~(idle & ~hooks_declared_below(static_type()));
}

void Vexo_Brick::colour_read() {
  my_color = image_blend;
  // A coloured brick starts out of order and has to earn its counter from a zone.
  my_ok = 0;
  if (white()) {
    my_ok = kFullOk;
    set_timer(0, 0);  // armed at creation for a brick created coloured: a white one never decays
  } else {
    set_timer(0, scene().room_speed());
  }
}

// Out of its zone a resting brick goes from 5 to 0 in five ticks, so a short loss of contact does
// not put it out of order. A speed above kFastSpeed at the moment of a tick empties the counter at
// once. The timer is armed again each time, as it fires once.
void Vexo_Brick::decay_tick() {
  my_ok = std::max(0, my_ok - 1);
  if (services().physics().speed(id()) > kFastSpeed) my_ok = 0;
  set_timer(0, scene().room_speed());
}

void Vexo_Brick::on_timer(int timer) {
  if (timer == 0)
    decay_tick();
  else if (timer == 1)
    colour_read();
}

void Vexo_Brick::on_step() {
  Vexo_parent_blocking_lockable::on_step();
  // The zone test can only refill the counter; a full one has nothing to gain from it.
  if (my_ok == kFullOk) return;
  auto* zone =
      static_cast<Vexo_Solid_Influence*>(scene().first_overlapping(*this, Vexo_Solid_Influence::static_type(), near_zones_));
  // A locked brick is not refilled, even in a zone of its own colour.
  if (zone && zone->my_color == my_color && !my_locked) my_ok = kFullOk;
}

void Vexo_Brick::on_outside_room() {
  if (my_failed) return;
  Physics& physics = services().physics();
  // The physics body's position is preferred, as the entity's own x and y are used only when it
  // has no body.
  const Point at = physics.has_body(id()) ? physics.position(id()) : Point{x, y};
  // Leaving by the top or the sides costs nothing; only a brick below the lower edge is handled.
  if (at.y <= scene().room_height()) return;
  if (o_herz* heart = scene().first<o_herz>()) {
    physics.set_position(*this, heart->x, heart->y);
    // The speed of the fall is cleared, or the brick would shoot away from the heart.
    physics.set_velocity(id(), 0, 0);
  } else if (white()) {
    scene().destroy(*this);
  } else {
    // A coloured brick is kept, switched off, instead of destroyed, so that level_lost can still
    // find it.
    my_failed = true;
    physics.set_enabled(id(), false);
  }
}

void Vexo_Brick::on_begin_draw() {
  if (!my_failed) return;
  // Moves the failed brick out of sight before each drawing.
  x = 0;
  y = -2000;
}

// A refusal at frame 100 ends at 120, so frame 110 gives 10. The starting value of -1 gives 0, no
// flash.
int Vexo_Brick::refusal_frames_left() const {
  return static_cast<int>(std::max<std::int64_t>(0, refused_until_ - scene().frame()));
}

void Vexo_Brick::draw_markers() {
  Renderer& r = services().renderer();
  if (!white()) draw_colour_cue(*this, cue_sprite_, my_color);
  // A refused click: the brick glows red in a white frame and its padlock swells, fading out as
  // a no-click area's flash does.
  const double refused = static_cast<double>(refusal_frames_left()) / kRefusalFrames;
  if (refused > 0) {
    SpriteDraw glow = sprite_draw();
    glow.colour = kRefusalRed;
    glow.alpha = 0.85 * refused;
    if (glow.sprite >= 0) r.draw_sprite(glow);
    if (ImageArea area; image_area(*this, area))
      for (int i = 0; i < 4; ++i)
        r.draw_line({.x1 = area.x[i], .y1 = area.y[i], .x2 = area.x[(i + 1) % 4], .y2 = area.y[(i + 1) % 4],
                     .alpha = refused});
  }
  if (my_locked) {
    const double swell = 1 + 0.6 * refused;
    if (locked_sprite_ >= 0) r.draw_sprite({.sprite = locked_sprite_, .x = x, .y = y, .xscale = swell, .yscale = swell});
  } else if (!in_order() && not_ok_sprite_ >= 0) {
    // The out-of-order mark is drawn only on an unlocked brick; the padlock takes its place
    // otherwise.
    r.draw_sprite({.sprite = not_ok_sprite_, .x = x, .y = y});
  }
}

void Vexo_Brick::on_end_draw() {
  Vexo_parent_blocking_lockable::on_end_draw();
  draw_markers();
}

void Vexo_Brick::handle_pointer_message() {
  Scene& s = scene();
  if (physics_pause_flag(s)) return;
  // The base class sees every message that arrives unpaused, before the tests below drop all but a
  // left release.
  Vexo_parent_blocking_lockable::handle_pointer_message();
  if (my_data4user_event_0 != pointer_message::left_released) return;
  // The lock is tested before tools and colour, so a locked brick answers with sound and flash
  // whatever its colour.
  if (my_locked) {
    play_sound(*this, "snd_e_no");
    refused_until_ = s.frame() + kRefusalFrames;
    return;
  }
  if (any_tool_away_from_home(s)) return;
  if (!white()) return;
  const Input& in = services().input();
  // Tests where device 0 is now, while the message was delivered for the pointer entity's position
  // of the frame before.
  if (in_noclick_area(s, in.x(0), in.y(0))) {
    play_sound(*this, "snd_e_no");
    return;
  }
  play_sound(*this, "snd_amoba_spread");
  s.destroy(*this);
}

void Vexo_Brick::handle_right_release_only() {
  if (my_data4user_event_0 != pointer_message::right_released) my_data4user_event_0.clear();
  // The class name makes this a direct call. A virtual one would return to the ice or metal
  // override, which calls this method again without end.
  Vexo_Brick::handle_pointer_message();
}

// ---- the filtering kinds

void Vexo_IceBrick::handle_pointer_message() {
  // Returning here while paused leaves the message as it is instead of clearing it.
  if (physics_pause_flag(scene())) return;
  handle_right_release_only();
}

void Vexo_MetalBrick::handle_pointer_message() { handle_right_release_only(); }

// ---- bubbles

double Vexo_Bubble::lift() const { return 3000 * image_xscale * image_yscale * std::numbers::pi; }

void Vexo_Bubble::on_begin_step() {
  if (physics_pause_flag(scene())) return;
  // Upward is negative y. The force grows with the bubble's area: about 9425 at scale 1 and a
  // quarter of that, about 2356, at 0.5. It is applied anew each unpaused frame.
  services().physics().apply_force(id(), 0, -lift(), x, y);
}

void Vexo_Bubble::on_destroy() {
  services().audio().play("snd_plop", kSoundPriority);
}

// One failed brick is enough. White bricks never count, since on_outside_room destroys them
// instead of marking them.
bool level_lost(Scene& scene) {
  bool lost = false;
  scene.for_each<Vexo_Brick>([&](Vexo_Brick& b) { lost = lost || b.my_failed; });
  return lost;
}

}  // namespace vexo
