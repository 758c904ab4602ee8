/*
 * Dragging runs from the knob to the slider: the knob's step moves it to the pointer and calls the
 * slider's update_value(), which turns the knob's position into my_value and corrects that
 * position. Slider and knob hold each other's ids and look them up at each use, so either may
 * vanish first. EDIT_slider adds a delay by timer before it writes the value into its owner's
 * field, which it reaches by name so that the owner can be of any entity class having one.
 */
#include "ui/TM_slider_parent.hpp"

#include <cmath>
#include <string>

#include "core/type_numbers.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "base/direction.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<TM_slider_parent> kTmSliderParentKeys[] = {
    {.member = VEXO_MEMBER(my_value)},
    {.member = VEXO_MEMBER(my_o)},
};

constexpr Key<TM_slider> kTmSliderKeys[] = {
    {.member = VEXO_MEMBER(my_max)},
};

constexpr Key<TM_slider_circular> kTmSliderCircularKeys[] = {
    {.member = VEXO_MEMBER(my_value_diff)},
};

constexpr Key<EDIT_slider> kEditSliderKeys[] = {
    {.member = VEXO_MEMBER(my_owner_is_inputfield)},
};

constexpr Key<TM_slider_grab> kTmSliderGrabKeys[] = {
    {.member = VEXO_MEMBER(my_active)},
    {.member = VEXO_MEMBER(my_owner)},
    {.member = VEXO_MEMBER(my_show_info)},
    {.member = VEXO_MEMBER(my_device)},
};

VEXO_TYPE(TM_slider_parent, kTmSliderParentKeys)
VEXO_TYPE(TM_slider, kTmSliderKeys)
VEXO_TYPE(TM_slider_circular, kTmSliderCircularKeys)
VEXO_TYPE(EDIT_slider, kEditSliderKeys)
VEXO_TYPE(TM_slider_grab, kTmSliderGrabKeys)

namespace {

// The owner's "my_value" read as a number; false when it has no such field.
bool owner_value(const Entity& owner, double& out) {
  const FieldDef* f = owner.type().field("my_value");
  if (!f) return false;
  out = read_number_value(f->get(owner));
  return true;
}

void set_owner_value(Entity& owner, double v) {
  const FieldDef* f = owner.type().field("my_value");
  if (!f) return;
  // A whole-number field takes the value rounded; a text or number field takes it as it is.
  f->set(owner, f->kind == FieldKind::integer ? std::to_string(std::lround(v)) : format_number(v));
}

}  // namespace

// ---------------------------------------------------------------- the slider base

void TM_slider_parent::on_create() {
  const double d = depth, s = image_yscale;
  // The link goes both ways: the knob gets the slider's id to report to, and the slider keeps the
  // knob's id to read from.
  const EntityId self = id();
  auto& knob = scene().create<TM_slider_grab>(x, y, [&](TM_slider_grab& k) { k.depth = d; });
  knob.my_owner = self;
  knob.image_xscale = s;
  knob.image_yscale = s;
  my_o = knob.id();
}

// ---------------------------------------------------------------- linear

void TM_slider::update_value() {
  auto* knob = scene().find<TM_slider_grab>(my_o);
  if (!knob) return;
  // Pins the knob to the track's height, so only the horizontal part of a drag counts.
  knob->y = static_cast<double>(y);
  const double w = display_width();  // negative when mirrored
  if (w == 0) return;                // no track to read a value from
  const double right = x + w / 2;
  // With x 100, w 200 and my_max 255, right is 200 and a knob at 150 gives 50 / 200 * 255 = 63.75.
  // Mirrored, w is -200 and right is 0; a knob at 50 gives the same, as the signs cancel.
  my_value = (right - knob->x) / w * my_max;
  if (my_value > my_max || my_value < 0) {
    my_value = my_value > my_max ? my_max : 0;
    // The inverse of the formula above: value 0 puts the knob at right, my_max puts it at right -
    // w. Knobs within the track are left where they are.
    knob->x = right - (my_max != 0 ? my_value / my_max : 0) * w;
  }
}

// ---------------------------------------------------------------- circular

void TM_slider_circular::on_create() {
  // Needs my_o, so TM_slider_parent::on_create() must have run before. The knob starts at the
  // centre, and the update below moves it out onto the ellipse.
  if (auto* knob = scene().find<TM_slider_grab>(my_o)) knob->image_blend = image_blend;
  update_value();
}

void TM_slider_circular::update_value() {
  auto* knob = scene().find<TM_slider_grab>(my_o);
  if (!knob) return;
  const double old = my_value;
  my_value = point_direction(x, y, knob->x, knob->y);
  // On the ellipse through the slider's drawn width and height, in the value's direction.
  knob->x = x + lengthdir_x(display_width() / 2, my_value);
  knob->y = y + lengthdir_y(display_height() / 2, my_value);
  // Going from 350 to 10 degrees gives -340, not 20; users of the difference must allow for that.
  my_value_diff = my_value - old;
}

// ---------------------------------------------------------------- input

void EDIT_slider::on_create() {
  // Cleared here, so the owner's id has to be given after creation. my_max starts at 0 and grows
  // from the owner's value in update_value().
  my_owner_is_inputfield = kNoone;
  my_max = 0;
}

// The knob is an entity of its own and would otherwise outlive its slider.
void EDIT_slider::on_destroy() { scene().destroy(my_o); }

// The value is computed with the old my_max, and a larger owner value raises the limit only for
// the next update. If the owner holds 40, the first update still yields 0 and later ones span 0 to
// 40. The limit is never lowered here.
void EDIT_slider::update_value() {
  TM_slider::update_value();
  double v;
  if (Entity* owner = scene().find(my_owner_is_inputfield); owner && owner_value(*owner, v) && my_max < v)
    my_max = v;
  // The knob calls this on every step of a drag, even when held still, so the timer keeps
  // restarting and the owner gets the value only after release.
  set_timer(0, kQuietFrames);
}

void EDIT_slider::on_timer(int timer) {
  if (timer != 0) return;
  Entity* owner = scene().find(my_owner_is_inputfield);
  if (!owner) return;
  // The field must be written before apply_value(), which takes the new value from it. An owner
  // without that interface just gets the field.
  set_owner_value(*owner, my_value);
  if (auto* takes = dynamic_cast<SliderValueOwner*>(owner)) takes->apply_value();
}

// ---------------------------------------------------------------- the knob

void TM_slider_grab::on_step() {
  const Input& in = services().input();
  // Taken by the first pointer holding its left button over it; then it follows that pointer
  // alone, so several knobs can be dragged by several fingers at once.
  if (!my_active) {
    // When several pointers are over the knob, the lowest device number wins.
    for (int dev = 0; dev < kPointerDevices; ++dev)
      if (in.held(dev, Button::left) && Scene::point_in_area(*this, in.x(dev), in.y(dev))) {
        my_device = dev;
        my_active = true;
        my_show_info = true;
        break;
      }
  } else if (in.held(my_device, Button::left) && Scene::point_in_area(*this, in.x(my_device), in.y(my_device))) {
    my_show_info = true;
  }
  if (!my_active) return;
  // Only the left button starts a drag, but any button of that device keeps it going, even with
  // the pointer off the knob. There is no return here, so the release step still makes a last move
  // and update.
  if (!in.any_held(my_device)) {
    my_active = false;
    my_show_info = false;
  }
  x = in.x(my_device);
  y = in.y(my_device);
  if (auto* slider = scene().find<TM_slider_parent>(my_owner)) slider->update_value();
}

void TM_slider_grab::on_end_draw() {
  if (!my_show_info) return;
  const auto* slider = scene().find<TM_slider_parent>(my_owner);
  if (!slider) return;
  Renderer& r = services().renderer();
  // Places the read-out halfway between knob and pointer: a knob at 100 and a pointer at 140 give
  // 120.
  const double pointer_y = services().input().y(my_device);
  const std::string value = std::to_string(std::lround(slider->my_value));
  r.draw_text({.text = value, .font = "Impact12", .x = x, .y = (y + pointer_y) / 2, .colour = r.colour()});
}

// ---------------------------------------------------------------- rows

double row_part_centre(double cx, double width, int count, int k) {
  // Guards the division. For cx 300, width 300 and three parts, the centres are 200, 300 and 400.
  if (count < 1) return cx;
  return cx - width / 2 + width / count * (k + 0.5);
}

// A count of zero or less creates nothing and returns an empty list.
std::vector<EntityId> create_slider_row(Scene& scene, const TypeInfo& type, double cx, double y, double width,
                                        int count, double scale, double depth) {
  std::vector<EntityId> ids;
  for (int k = 0; k < count; ++k) {
    Entity& e = scene.create(type, row_part_centre(cx, width, count, k), y, [&](Entity& s) {
      s.image_xscale = scale;
      s.image_yscale = scale;
      s.depth = depth;
    });
    ids.push_back(e.id());
  }
  return ids;
}

}  // namespace vexo
