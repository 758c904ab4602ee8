/*
 * Turns held pointers over on-screen controls into direction, position and button values. The
 * direction pad and the analogue pad share the box test and the count of right presses, and clear
 * their directions at the start of each step. The A/B pair instead writes to the globals and
 * leaves them standing until its timer clears them. That timer is restarted while a button is
 * held, and its expiry is what lets on_step notice a release.
 */
#include "play/o_touch_controller.hpp"

#include <cmath>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "play/TW_mouseinput_pixel.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_touch_controller> kOTouchControllerKeys[] = {
    {.member = VEXO_MEMBER(move_x)},
    {.member = VEXO_MEMBER(move_y)},
    {.member = VEXO_MEMBER(touched_pos_x)},
    {.member = VEXO_MEMBER(touched_pos_y)},
    {.member = VEXO_MEMBER(my_action_doubletab)},
    {.member = VEXO_MEMBER(test_newinput)},
};

constexpr Key<o_touch_buttons_AB> kOTouchButtonsAbKeys[] = {
    {.member = VEXO_MEMBER(taste_button_a)},
    {.member = VEXO_MEMBER(buttonpressed_lasttime_a)},
    {.member = VEXO_MEMBER(buttonpressed_lasttime_b)},
};

VEXO_TYPE(o_touch_controller, kOTouchControllerKeys)
VEXO_TYPE(o_touch_controller_pad)
VEXO_TYPE(o_touch_buttons_AB, kOTouchButtonsAbKeys)

namespace {
constexpr int kPadPointers = 4;  // devices 0 to 3
}

// ---- direction pad

void o_touch_controller::on_create() {
  move_x = move_y = 0;
  touched_pos_x = touched_pos_y = 0;
  my_action_doubletab = 0;
  test_newinput = 0;
  // A room with touch controls but no start-up pointers still needs bodies to be clickable.
  Scene& s = scene();
  // Pointers that already exist are kept, so a second controller does not add another set.
  if (s.exists<TW_mouseinput_pixel>()) return;
  for (int d = 0; d < kPadPointers; ++d) {
    auto& p = s.create<TW_mouseinput_pixel>(0, 0, [d](TW_mouseinput_pixel& e) {
      e.dev = d;
      e.persistent = true;
    });
    p.depth = depth;
  }
}

bool o_touch_controller::inside(double px, double py) const {
  // A mirrored image can have a negative drawn size, hence the absolute values. A point exactly on
  // the edge is outside.
  return std::abs(px - x) < std::abs(display_width()) / 2 && std::abs(py - y) < std::abs(display_height()) / 2;
}

void o_touch_controller::count_right_press() {
  // Each press restarts the timer, so presses at frames 0, 6 and 12 count as a burst of 3, and the
  // count falls to 0 ten frames after the last.
  set_timer(1, kBurstFrames);
  ++my_action_doubletab;
}

void o_touch_controller::on_step() {
  move_x = move_y = 0;
  test_newinput = 0;
  const Input& in = services().input();
  // Touches this close to the centre are ignored: on a pad 100 pixels high, within 20 pixels.
  const double dead = std::abs(display_height()) / 5;
  for (int d = 0; d < kPointerDevices; ++d) {
    if (!in.any_held(d)) continue;
    const double px = in.x(d), py = in.y(d);
    const double dx = px - x, dy = py - y;
    if (!inside(px, py) || std::hypot(dx, dy) <= dead) continue;
    if (in.pressed(d, Button::right)) count_right_press();
    test_newinput = 1;
    // Each axis counts within a 2:1 slope of itself, so diagonals set both.
    if (std::abs(dx) <= 2 * std::abs(dy)) move_y = py < y ? -1 : 1;
    // At dx 30, dy -20 both tests pass, giving right and up; at dx 50, dy -20 only this one does,
    // giving right. With several touches, a later device overwrites the axes it sets.
    if (2 * std::abs(dx) >= std::abs(dy)) move_x = px < x ? -1 : 1;
  }
  set_timer(0, kHoldFrames);
}

void o_touch_controller::on_timer(int timer) {
  if (timer == 0) move_x = move_y = 0;
  if (timer == 1) my_action_doubletab = 0;
}

// ---- analogue pad

void o_touch_controller_pad::on_step() {
  move_x = move_y = 0;
  test_newinput = 0;
  const Input& in = services().input();
  // The sign is kept here, so a mirrored pad reports mirrored positions.
  const double w = display_width(), h = display_height();
  for (int d = 0; d < kPointerDevices; ++d) {
    if (!in.any_held(d)) continue;
    const double px = in.x(d), py = in.y(d);
    if (!inside(px, py)) continue;
    // The touch keeps its last value when nothing touches the pad.
    touched_pos_x = (px - x) / w;
    // On a pad 100 pixels high, a touch 25 below the centre gives 0.25.
    touched_pos_y = (py - y) / h;
    if (in.pressed(d, Button::right)) count_right_press();
    test_newinput = 1;
  }
  set_timer(0, kHoldFrames);
}

// ---- A/B pair

void o_touch_buttons_AB::on_create() {
  // The globals are shared, so values left by an earlier pair are cleared first.
  Globals& g = globals(scene());
  g.button_a = 0;
  g.button_b = 0;
  taste_button_a = key::space;
  buttonpressed_lasttime_a = buttonpressed_lasttime_b = 0;
}

void o_touch_buttons_AB::on_step() {
  Globals& g = globals(scene());
  const Input& in = services().input();
  const double hw = std::abs(display_width()) / 2, hh = std::abs(display_height()) / 2;
  for (int d = 0; d < kPointerDevices; ++d) {
    if (!in.any_held(d)) continue;
    const double px = in.x(d), py = in.y(d);
    if (!(std::abs(px - x) < hw && std::abs(py - y) < hh)) continue;
    // The last device inside decides which of the two is held.
    g.button_a = g.button_b = 0;
    // The right half is B; the left half and the exact centre are A.
    if (px - x > 0) {
      g.button_b = 1;
      buttonpressed_lasttime_b = 1;
    } else {
      g.button_a = 1;
      buttonpressed_lasttime_a = 1;
    }
    set_timer(0, kHoldFrames);
  }
  // The key wins over any touch. Clearing B's last state as well means that B reports no release.
  if (in.key_held(taste_button_a)) {
    g.button_a = 1;
    buttonpressed_lasttime_a = 1;
    g.button_b = 0;
    buttonpressed_lasttime_b = 0;
    set_timer(0, kHoldFrames);
  }
  // A button no longer held reports its release once.
  if (buttonpressed_lasttime_a == 1 && g.button_a != 1) {
    g.button_a = -1;
    buttonpressed_lasttime_a = 0;
    set_timer(0, kHoldFrames);
  }
  if (buttonpressed_lasttime_b == 1 && g.button_b != 1) {
    g.button_b = -1;
    buttonpressed_lasttime_b = 0;
    set_timer(0, kHoldFrames);
  }
}

void o_touch_buttons_AB::on_timer(int timer) {
  if (timer != 0) return;
  Globals& g = globals(scene());
  g.button_a = g.button_b = 0;
}

}  // namespace vexo
