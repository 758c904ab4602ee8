/*
 * Implements the two settings controls under the pause menu. Neither keeps a copy of its value: a
 * release writes to the shared settings service and each drawing reads it back, so a change made
 * elsewhere shows as well. The shared base finds the lowest menu button, places each control below
 * it by its order, and removes the control once no button is left. The buttons must therefore
 * exist before the row is added.
 */
#include "play/MENU_setting.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/settings.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/readable_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(MENU_setting)
VEXO_TYPE(MENU_volume)
VEXO_TYPE(MENU_fullscreen)

namespace {

constexpr const char* kFont = "Impact12";
constexpr double kCaptionX = -120;  // where the captions start, from the centre
// Colours as the game writes them, red in the low byte: a dark slate, a light blue, a green.
constexpr int kTrack = 0x29201a, kFill = 0xffc040, kOn = 0x5ad140;

void caption(Renderer& r, std::string_view text, double x, double y, HAlign align = HAlign::left) {
  draw_shadowed_text(r, {.text = text, .font = kFont, .x = x, .y = y, .halign = align, .valign = VAlign::middle}, -1,
                     -1);
}

}  // namespace

void add_menu_settings(Scene& scene, double depth) {
  const auto set_depth = [depth](Entity& e) { e.depth = depth; };
  scene.create<MENU_volume>(scene.room_width() / 2.0, 0, set_depth);
  scene.create<MENU_fullscreen>(scene.room_width() / 2.0, 0, set_depth);
}

// Each control takes one slot of its own height plus kGap. With the lowest button edge at 200 and
// a height of 20, order 0 stands at 200 + 8 + 10 = 218 and order 1 at 246. Slots fit only while
// the controls share one height.
void MENU_setting::place() {
  Scene& s = scene();
  double bottom = s.room_height() / 2.0;
  bool any = false;
  s.for_each<MENU_mainbutton>([&](MENU_mainbutton& b) {
    const double b_bottom = b.y + b.display_height() / 2;
    // The first button replaces the room's middle instead of being compared with it, or buttons
    // standing wholly above the middle would leave the row too low.
    bottom = any ? std::max(bottom, b_bottom) : b_bottom;
    any = true;
  });
  x = s.room_width() / 2.0;
  y = bottom + kGap + display_height() / 2 + order() * (display_height() + kGap);
}

void MENU_setting::on_step() {
  // The menu is its buttons: once they are gone, so is the row.
  if (!scene().exists<MENU_mainbutton>()) {
    scene().destroy(*this);
    return;
  }
  // Repeated each step, so the row follows buttons that move or change size.
  place();
}

void MENU_setting::draw_back() {
  image_blend = hovered_ ? MENU_mainbutton::kHoverTint : kWhite;
  draw_self();
}

// Turns the position into a fraction of the bar and rounds it to the nearest tenth. With x at 320
// the bar runs from 298 to 398, so 331 gives 0.33, then 3, then 30. Positions past either end are
// clamped to 0 or 100.
int MENU_volume::volume_at(double px) const {
  const double f = (px - (x + kBarLeft)) / (kBarRight - kBarLeft);
  return static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * 10)) * 10;
}

void MENU_volume::on_left_release() {
  Settings& settings = services().settings();
  const double px = services().input().x(scene().pointer_device());
  // The 6 pixels left of the bar still belong to it, so a release just short of its start sets 0
  // instead of toggling the mute.
  if (px < x + kBarLeft - 6)
    settings.toggle_muted();
  else
    settings.set_volume(volume_at(px));
}

void MENU_volume::on_end_draw() {
  Renderer& r = services().renderer();
  const Settings& settings = services().settings();
  draw_back();
  caption(r, settings.muted() ? "Muted (M)" : "Sound (M)", x + kCaptionX, y);
  const double left = x + kBarLeft, right = x + kBarRight, top = y - 5, bottom = y + 5;
  r.draw_rectangle({.x1 = left, .y1 = top, .x2 = right, .y2 = bottom, .colour = kTrack, .alpha = 0.9});
  // Muting empties the bar only; the percentage written beside it stays the stored volume, which
  // shows what unmuting returns to.
  const double level = settings.muted() ? 0 : settings.volume() / 100.0;
  if (level > 0)
    r.draw_rectangle({.x1 = left, .y1 = top, .x2 = left + (right - left) * level, .y2 = bottom, .colour = kFill});
  r.draw_rectangle({.x1 = left, .y1 = top, .x2 = right, .y2 = bottom, .colour = kWhite, .alpha = 0.8, .outline = true});
  caption(r, std::to_string(settings.volume()) + " %", right + 8, y);
}

void MENU_fullscreen::on_left_release() { services().settings().toggle_fullscreen(); }

void MENU_fullscreen::on_end_draw() {
  Renderer& r = services().renderer();
  const bool on = services().settings().fullscreen();
  draw_back();
  caption(r, "Fullscreen (F11)", x + kCaptionX, y);
  // A switch: a pill with its knob at the right when on.
  const double left = x + 62, right = x + 118, top = y - 9, bottom = y + 9;
  r.draw_rectangle({.x1 = left, .y1 = top, .x2 = right, .y2 = bottom, .colour = on ? kOn : kTrack, .alpha = 0.95});
  r.draw_rectangle({.x1 = left, .y1 = top, .x2 = right, .y2 = bottom, .colour = kWhite, .alpha = 0.8, .outline = true});
  // The knob keeps 9 from the pill's end, half its height, so its radius of 7 leaves a rim of 2.
  // With x at 320 it stands at 429 when on and 391 when off.
  const double knob = on ? right - 9 : left + 9;
  r.draw_circle({.x = knob, .y = y, .radius = 7, .colour = kWhite});
  // The word takes the end the knob has left free.
  caption(r, on ? "on" : "off", on ? left + 6 : right - 6, y, on ? HAlign::left : HAlign::right);
}

}  // namespace vexo
