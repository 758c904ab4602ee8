#include "minigames/SI_alien.hpp"

#include <cmath>

#include "core/type_numbers.hpp"
#include "minigames/SI_alienshot.hpp"
#include "minigames/Si_timer.hpp"
#include "minigames/edge_marks.hpp"
#include "platform/colour.hpp"
#include "runtime/physics.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_parent_blocking.hpp"
#include "play/pause.hpp"
#include "runtime/image_area.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<SI_alien> kSiAlienKeys[] = {
    {.member = VEXO_MEMBER(my_shot_time)},
    {.member = VEXO_MEMBER(my_newshot_ready)},
    {.member = VEXO_MEMBER(col)},
};

VEXO_TYPE(SI_alien, kSiAlienKeys)

namespace {
constexpr double kExplosionSize = 0.5;
}  // namespace

void SI_alien::on_create() {
  set_timer(kShotTimer, random_delay_frames(*this, my_shot_time));
  // Static: the march places it, nothing pushes it, and it still meets every moving body.
  Material m;
  m.density = 0;
  services().physics().set_fixture(*this, BodyShape::make_box(std::abs(display_width()), std::abs(display_height())), m);
}

void SI_alien::on_timer(int timer) {
  if (timer == kShotTimer) {
    set_timer(kShotTimer, random_delay_frames(*this, my_shot_time));
    // A paused game holds its fire.
    if (!physics_pause_flag(scene())) shoot();
  } else if (timer == kAimTimer) {
    my_newshot_ready = true;
  }
}

void SI_alien::shoot() {
  const double d = depth, xs = image_xscale, ys = image_yscale;
  const int tint = col;
  scene().create<SI_alienshot>(x, y, [&](SI_alienshot& s) {
    s.depth = d;
    s.image_xscale = xs;
    s.image_yscale = ys;
    s.image_blend = tint;
    s.col = tint;
  });
}

void SI_alien::march_by(double dx, double dy) {
  image_index = image_index < 1 ? 1 : 0;
  services().physics().set_position(*this, x + dx, y + dy);
}

void SI_alien::on_begin_draw() {
  col = height_colour(y);
  image_blend = col;
}

void SI_alien::on_end_draw() {
  draw_edge_marks(*this, col);
  aim_and_hold();
}

void SI_alien::aim_and_hold() {
  auto* solved = scene().first<Vexo_Solved_Test>();
  if (!solved) return;
  const bool first = scene().first<SI_alien>() == this;
  const bool qualifies = first || (my_newshot_ready && services().random().below(50) < 2);
  if (qualifies && solved->my_time < 3) {
    services().renderer().draw_line({.x1 = x, .y1 = y, .x2 = solved->x, .y2 = solved->y, .colour = col});
    my_newshot_ready = false;
    set_timer(kAimTimer, scene().room_speed());
  }
  // The countdown never gets below 2 while an alien lives.
  if (solved->my_time < 2) solved->my_time = 5;
}

void SI_alien::on_collision(Entity& other) {
  if (!other.is_a<Vexo_parent_blocking>()) return;
  Scene& s = scene();
  s.destroy(*this);
  if (other.image_blend == kWhite) {
    s.destroy(other);
  } else {
    Physics& physics = services().physics();
    physics.set_enabled(other.id(), false);
    physics.set_position(other, other.x, 2.0 * s.room_height());
    if (auto* march = s.first<Si_timer>()) march->my_line_down += kPenaltyRows;
  }
  services().renderer().effect(
      {.kind = EffectKind::explosion, .size = kExplosionSize, .x = x, .y = y, .colour = col, .above = false});
}

void SI_alien::on_step() {
  // Landed once its lower edge is past the room's bottom: the block has won. Any higher and a
  // brick from a hopper still reaches it, so no alien is ever out of reach while the room goes on.
  ImageArea area;
  if (image_area(*this, area) && bounds_of(area).y1 > scene().room_height()) scene().restart_room();
}

}  // namespace vexo
