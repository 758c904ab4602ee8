/*
 * Lets the user mix a colour on three sliders and drag the mixer onto a placeholder to tint it.
 * The chooser creates one slider per colour channel and destroys them with itself. Each slider
 * turns its knob's height into a value during end-draw, and the chooser's next step packs the
 * three values into its own image_blend. A drag begins only once a pointer pressed on the chooser
 * leaves it, and the release gives the placeholder at the drop a coarser version of that colour.
 */
#include "editor/o_rgb_choose.hpp"

#include <algorithm>
#include <cmath>

#include "core/type_numbers.hpp"
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "editor/grid_snap.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "runtime/image_area.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<o_rgb_singlebutton> kORgbSinglebuttonKeys[] = {
    {.member = VEXO_MEMBER(org_x)},
    {.member = VEXO_MEMBER(org_y)},
    {.member = VEXO_MEMBER(my_value)},
    {.member = VEXO_MEMBER(my_beeingused)},
    {.member = VEXO_MEMBER(my_beeingused_device_id)},
};

constexpr Key<o_rgb_choose> kORgbChooseKeys[] = {
    {.member = VEXO_MEMBER(my_org_x)},
    {.member = VEXO_MEMBER(my_org_y)},
    {.member = VEXO_MEMBER(my_follow_mouse)},
};

VEXO_TYPE(o_rgb_choose, kORgbChooseKeys)
VEXO_TYPE(o_rgb_singlebutton, kORgbSinglebuttonKeys)

int script_RGBcolor_2_VexoColor(int colour) {
  int out = 0;
  // Each channel goes to a multiple of 64: 30 gives 0, 31 gives 64, 100 gives 128. From 223 up the
  // result would be 256, which would carry into the next channel, hence the cap at 255.
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = (colour >> shift) & 0xFF;
    out |= std::min((c + 33) / 64 * 64, 255) << shift;
  }
  return out;
}

// ---- slider

void o_rgb_singlebutton::on_create() {
  org_x = x;
  org_y = y;
  my_value = 128;
  my_beeingused = 0;
  my_beeingused_device_id = -1;
}

// The limits are strict: a point exactly on the knob's edge misses.
bool o_rgb_singlebutton::under(double px, double py) const {
  return std::abs(x - px) < display_width() / 2 && std::abs(y - py) < std::abs(display_height()) / 2;
}

double o_rgb_singlebutton::top() const { return org_y - kTop * image_yscale; }
double o_rgb_singlebutton::bottom() const { return org_y + kBottom * image_yscale; }

// The inverse of the height-to-value sum in on_end_draw: 128 puts the knob at org_y, 0 puts it at
// bottom(). It needs org_y and the scale set beforehand.
void o_rgb_singlebutton::place_for(int channel) {
  y = org_y - image_yscale * kBottom * (channel - 128) / 128.0;
  my_value = channel;
}

void o_rgb_singlebutton::on_end_draw() {
  const Input& in = services().input();
  // The button is polled because the pointer may be far off the knob when it lets go.
  if (my_beeingused && !in.held(my_beeingused_device_id, Button::left)) {
    my_beeingused = 0;
    my_beeingused_device_id = -1;
  }
  if (!my_beeingused && scene().input_reaches(*this)) {
    // There is no early exit, so with several pointers on the knob the highest-numbered one takes
    // it.
    for (int dev = 0; dev < kDevices; ++dev)
      if (in.held(dev, Button::left) && under(in.x(dev), in.y(dev))) {
        my_beeingused = 1;
        my_beeingused_device_id = dev;
      }
  }
  const double s = image_yscale;
  if (my_beeingused) {
    const double py = in.y(my_beeingused_device_id);
    // A pointer half of kBottom below org_y, at scale 1, gives 128 - 64 = 64. A zero scale would
    // divide by zero, so it counts as the middle.
    const double value = s != 0 ? 128 + (org_y - py) / s / kBottom * 128 : 128;
    if (value > 255)
      y = top();
    else if (value < 0)
      y = bottom();
    else
      y = py;
  }
  my_value = s != 0 ? std::clamp(128 + (org_y - y) / s / kBottom * 128, 0.0, 255.0) : 128;
}

void o_rgb_singlebutton::on_draw() {
  Renderer& r = services().renderer();
  r.draw_rectangle({.x1 = org_x - 4, .y1 = top(), .x2 = org_x - 1, .y2 = bottom(), .colour = kWhite});
  r.draw_rectangle({.x1 = org_x + 1, .y1 = top(), .x2 = org_x + 4, .y2 = bottom(), .colour = kBlack});
  draw_self();
}

// ---- chooser

void o_rgb_choose::on_create() {
  Scene& s = scene();
  const double w = display_width();
  const double d = depth - 1;
  const double sx = kSliderScale * image_xscale, sy = kSliderScale * image_yscale;
  for (int k = 0; k < 3; ++k) {
    // The sliders sit at the centres of three equal columns: for a width of 60, at -20, 0 and +20
    // from x.
    auto& slider = s.create<o_rgb_singlebutton>(x - w / 2 + w / 6 * (2 * k + 1), y, [&](o_rgb_singlebutton& b) {
      b.depth = d;
      b.image_xscale = sx;
      b.image_yscale = sy;
      b.image_index = k;
    });
    slider.place_for((image_blend >> (8 * k)) & 0xFF);
    my_sliders[k] = slider.id();
  }
  my_org_x = x;
  my_org_y = y;
  my_follow_mouse = 0;
}

void o_rgb_choose::on_destroy() {
  for (EntityId id : my_sliders) scene().destroy(id);
}

void o_rgb_choose::on_step() {
  Scene& s = scene();
  int colour = 0;
  // The clamp in the slider keeps each value within 0 to 255, so the channels can't overlap. A
  // slider that is gone leaves its channel 0.
  for (int k = 0; k < 3; ++k)
    if (const auto* slider = s.find<o_rgb_singlebutton>(my_sliders[k]))
      colour |= static_cast<int>(std::floor(slider->my_value)) << (8 * k);
  image_blend = colour;
  if (my_follow_mouse == 2) {
    const Point at = snapped_pointer(s, my_follow_device);
    x = at.x;
    y = at.y;
    if (!services().input().any_held(my_follow_device)) my_follow_mouse = 0;
  }
}

void o_rgb_choose::on_left_press() {
  // A second pointer can't take over a press or drag under way.
  if (my_follow_mouse != 0) return;
  // A press on a knob moves the knob, not the chooser: pulled past its end the knob leaves the
  // chooser, and that must not start a drop.
  const Input& in = services().input();
  const int dev = scene().pointer_device();
  for (EntityId id : my_sliders)
    if (const auto* knob = scene().find<o_rgb_singlebutton>(id); knob && knob->under(in.x(dev), in.y(dev))) return;
  my_follow_mouse = 1;
  my_follow_device = scene().pointer_device();
}

void o_rgb_choose::on_mouse_leave() {
  if (my_follow_mouse != 1 || scene().pointer_device() != my_follow_device) return;
  // Placeholders stop following, so none is dragged along with the chooser.
  scene().for_each<WRAP_platzhalter_obj_parent>([](WRAP_platzhalter_obj_parent& p) { p.my_follow_mouse = 0; });
  my_follow_mouse = 2;
}

// Only a real drag colours anything, but every release sends the chooser back to its starting
// place.
void o_rgb_choose::on_left_release() {
  if (my_follow_mouse == 2)
    if (auto* target = placeholder_at_drop(scene(), x, y)) target->image_blend = script_RGBcolor_2_VexoColor(image_blend);
  x = my_org_x;
  y = my_org_y;
  my_follow_mouse = 0;
}

void o_rgb_choose::on_end_draw() {
  Renderer& r = services().renderer();
  const double top = y - std::abs(display_height()) / 2;
  r.draw_text({.text = "drag to colour", .font = "Impact12", .x = x, .y = top - 2, .colour = kWhite,
               .halign = HAlign::center, .valign = VAlign::bottom});
  // The colour a placeholder would take, as a swatch under the chooser.
  const double bottom = y + std::abs(display_height()) / 2;
  const double half = display_width() / 2;
  r.draw_rectangle({.x1 = x - half, .y1 = bottom + 2, .x2 = x + half, .y2 = bottom + 12,
                    .colour = script_RGBcolor_2_VexoColor(image_blend)});
}

}  // namespace vexo
