#include "play/Vexo_GrabAction.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/log.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/pause.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<Vexo_GrabAction> kVexoGrabActionKeys[] = {
    {.member = VEXO_MEMBER(my_bricktype)},
    {.member = VEXO_MEMBER(my_active)},
    {.member = VEXO_MEMBER(my_colorcondition_bricks)},
    {.member = VEXO_MEMBER(my_max_force)},
};

VEXO_TYPE(Vexo_GrabAction, kVexoGrabActionKeys, kFixtureKeys<Vexo_GrabAction>)

namespace {
constexpr FixtureRules kGrabRules{.rounded_edge_box = false, .circle_equal_scales = false};

double sign(double v) { return (v > 0) - (v < 0); }

// Pulls harder the farther the pointer is, capped per axis.
double pull_force(double from, double to, double cap) { return sign(to - from) * std::min(cap, 100 * std::abs(to - from)); }

// The pull alone is an undamped spring: held still, the ball would swing through the pointer for
// seconds. Near the pointer a drag on the ball's speed settles it the way a held thing settles;
// far from it the pull is left as it is, so a long drag is as quick as before.
constexpr double kDamping = 1000;     // force per pixel a frame
constexpr double kDampedWithin = 64;  // pixels from the pointer, per axis
double damped(double pull, double gap, double speed, double cap) {
  if (std::abs(gap) >= kDampedWithin) return pull;
  return std::clamp(pull - kDamping * speed, -cap, cap);
}
}  // namespace

void Vexo_GrabAction::on_create() {
  my_bricktype = "grab";
  set_material("circle", 1, 0.2);
  rebuild_fixture();
}

void Vexo_GrabAction::rebuild_fixture() { rebuild_body_fixture(*this, *this, kGrabRules); }

void Vexo_GrabAction::handle_pointer_message() {
  if (physics_pause_flag(scene())) return;
  const std::string kept = my_data4user_event_0;
  if (my_data4user_event_0 != pointer_message::right_released) my_data4user_event_0.clear();
  Vexo_parent_blocking_lockable::handle_pointer_message();
  my_data4user_event_0 = kept;
}

void Vexo_GrabAction::count_colour_condition() {
  int count = 0;
  const int tint = image_blend;
  scene().for_each<Vexo_Brick>([&](Vexo_Brick& b) {
    if (b.image_blend == tint && !b.in_order()) ++count;
  });
  my_colorcondition_bricks = count;
  if (count == 0) image_blend = kWhite;
}

void Vexo_GrabAction::pull() {
  Scene& s = scene();
  services().log().line("mouse left down");
  auto* sender = s.find<TW_mouseinput_pixel>(my_id4user_event_0);
  if (!sender) {
    services().log().line("mouse cursor not found");
    return;
  }
  if (sender->my_data4user_event_0 != pointer_message::left_down) {
    my_data4user_event_0.clear();
    return;
  }
  const double px = sender->x, py = sender->y;
  const bool within = std::abs(px - x) <= display_width() / 2 && std::abs(py - y) <= display_height() / 2;
  if (!within && !my_active) return;
  my_active = true;
  Physics& physics = services().physics();
  const Point v = physics.velocity(id());
  const double cap = my_max_force;
  physics.apply_force(id(), damped(pull_force(x, px, cap), px - x, v.x, cap), damped(pull_force(y, py, cap), py - y, v.y, cap),
                      x, y);
}

void Vexo_GrabAction::on_step() {
  if (physics_pause_flag(scene())) return;
  Vexo_parent_blocking_lockable::on_step();
  count_colour_condition();
  if (my_data4user_event_0 == pointer_message::left_down && my_colorcondition_bricks == 0) {
    pull();
  } else {
    my_active = false;
  }
  Vexo_parent_blocking_lockable::on_step();
}

void Vexo_GrabAction::on_end_draw() {
  Vexo_parent_blocking_lockable::on_end_draw();
  if (my_colorcondition_bricks == 0) return;
  Renderer& r = services().renderer();
  const std::string label = "! " + std::to_string(my_colorcondition_bricks);
  r.draw_text({.text = label, .font = "font0", .x = x + 2, .y = y + 2, .colour = kBlack});
  r.draw_text({.text = label, .font = "font0", .x = x, .y = y});
  if (Entity* sender = scene().find<TW_mouseinput_pixel>(my_id4user_event_0))
    r.draw_line({.x1 = x, .y1 = y, .x2 = sender->x, .y2 = sender->y});
}

void Vexo_GrabAction::on_room_start() { set_timer(kRingTimer, 1); }

void Vexo_GrabAction::on_timer(int timer) {
  if (timer == kRingTimer) link_rings();
}

void Vexo_GrabAction::link_rings() {
  const RingPair rings = overlapping_rings(*this);
  // The second ring first, as the ball always did.
  if (rings.o2 != kNoone) make_ring_rope(*this, rings.o2);
  if (rings.o1 != kNoone) make_ring_rope(*this, rings.o1);
}

}  // namespace vexo
