/*
 * Runs the needle and the screw tool, which share the drag in ToolDrag. While the button is held,
 * on_left_held moves the tool to the mouse, and the needle also collects bricks and joins them in
 * pairs. on_end_draw then notices the release, ends the drag and places the tool; the screw tool
 * drops its pin at that moment.
 */
#include "play/tools.hpp"

#include <string>

#include "core/type_numbers.hpp"
#include "runtime/direction.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"
#include "platform/services.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/bricks.hpp"
#include "play/mechanisms.hpp"
#include "play/tool_home.hpp"

#include "ui/readable_text.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(Vexo_Needle, type_number::Vexo_Needle, "Vexo_Needle", "spr_Vexo_Needle")
VEXO_DEFINE_TYPE(Vexo_screw_tool, type_number::Vexo_screw_tool, "Vexo_screw_tool", "spr_Vexo_screw_tool")

namespace {


template <class Tool>
double distance_from_home(const Entity& e) {
  const auto& t = static_cast<const Tool&>(e);
  return point_distance(t.x, t.y, t.org_x, t.org_y);
}

// Type and distance function must name the same tool, because distance_from_home casts without a
// check.
const ToolHomeRegistrar kNeedleHome{&Vexo_Needle::static_type, &distance_from_home<Vexo_Needle>};
const ToolHomeRegistrar kScrewToolHome{&Vexo_screw_tool::static_type, &distance_from_home<Vexo_screw_tool>};

}  // namespace

// ---- the drag both tools share

void ToolDrag::start_at_home(const Entity& tool) {
  org_x = oldx = tool.x;
  org_y = oldy = tool.y;
}

bool ToolDrag::follow_held_mouse(Entity& tool) {
  const Input& in = tool.services().input();
  const double mx = in.x(0), my = in.y(0);
  if (in_noclick_area(tool.scene(), mx, my)) {
    // Ends the drag at once, so a release inside the area is not reported by drag_just_ended and
    // place starts the glide home.
    my_active = false;
    return false;
  }
  my_active = true;
  oldx = (100 * oldx + tool.x) / 101;
  oldy = (100 * oldy + tool.y) / 101;
  tool.x = mx;
  tool.y = my;
  // The direction runs from the tool to the trailing point; adding 180 turns the tool to face away
  // from it.
  tool.image_angle = point_direction(tool.x, tool.y, oldx, oldy) + 180;
  return true;
}

void ToolDrag::place(Entity& tool) const {
  const Input& in = tool.services().input();
  if (my_active) {
    tool.x = in.x(0);
    tool.y = in.y(0);
  } else {
    tool.x = (10 * tool.x + org_x) / 11;
    tool.y = (10 * tool.y + org_y) / 11;
  }
}

bool ToolDrag::drag_just_ended(const Entity& tool) const {
  // Needs my_active from the held steps, so the caller must clear it only after this test.
  const Input& in = tool.services().input();
  return my_active && !in.held(0, Button::left);
}

void ToolDrag::draw_charges(const Entity& tool) const {
  // A dark rim keeps the number readable on the light backgrounds.
  draw_readable_text(tool.services().renderer(),
                     {.text = std::to_string(my_charges), .font = "font0", .x = tool.x - 30, .y = tool.y});
}

// ---- needle

void Vexo_Needle::on_create() {
  my_WRAP_type = type_number::WRAP_Vexo_Needle;
  start_at_home(*this);
  o1 = o2 = kNoone;
}

void Vexo_Needle::on_left_held() {
  if (!follow_held_mouse(*this)) return;
  collect_and_join();
}

// Takes the brick under the needle as the first or second of a pair and joins the pair once both
// are known. One drag can join several pairs: after A and B are joined, two further bricks start
// the next pair.
void Vexo_Needle::collect_and_join() {
  Scene& s = scene();
  Vexo_Brick* brick = s.first_at<Vexo_Brick>(x, y);
  const EntityId under = brick ? brick->id() : kNoone;
  // Leaving the last joined brick, for empty space or another brick, lifts the block on it.
  // Without the block the needle, still over B after joining A and B, would take B as the start of
  // the next pair.
  if (under != just_joined_) just_joined_ = kNoone;
  if (brick && under != just_joined_ && under != o1 && under != o2) {
    if (o1 == kNoone) {
      o1 = under;
    } else if (o2 == kNoone) {
      o2 = under;
    }
  }
  auto* first = s.find<Vexo_Brick>(o1);
  auto* second = s.find<Vexo_Brick>(o2);
  // The bricks are looked up by id on each call because they may have gone since they were
  // collected. Zero charges must stop here: spend_charge would turn 0 into -1, which means
  // unlimited.
  if (!first || !second || my_charges == 0) return;
  spend_charge();
  RevoluteJoint rigid;
  rigid.limit = true;
  services().physics().add_revolute(first->id(), second->id(), first->x, first->y, rigid);
  // Each brick records the other, so the link can be followed from both ends.
  first->link2 = second->id();
  second->link2 = first->id();
  just_joined_ = under;
  o1 = o2 = kNoone;
  // my_active stays true, so the jump home lasts only until place puts the needle back at the
  // mouse.
  x = org_x;
  y = org_y;
  if (my_charges == 0) s.destroy(*this);
}

void Vexo_Needle::on_end_draw() {
  if (my_charges > -1) draw_charges(*this);
  if (drag_just_ended(*this)) {
    o1 = o2 = kNoone;
    just_joined_ = kNoone;
    // Cleared before place runs, so the glide home begins in the frame of the release.
    my_active = false;
  }
  place(*this);
}

void Vexo_Needle::fields(FieldList<Vexo_Needle>& f) {
  f.add("my_active", &Vexo_Needle::my_active);
  f.add("org_x", &Vexo_Needle::org_x);
  f.add("org_y", &Vexo_Needle::org_y);
  f.add("oldx", &Vexo_Needle::oldx);
  f.add("oldy", &Vexo_Needle::oldy);
  f.add("my_charges", &Vexo_Needle::my_charges);
}

// ---- screw tool

void Vexo_screw_tool::on_create() {
  my_WRAP_type = type_number::WRAP_Vexo_screw_tool;
  start_at_home(*this);
}

void Vexo_screw_tool::on_left_held() { follow_held_mouse(*this); }

// Drops a pin at the mouse if a brick or a Vexo_GrabAction is there; a release elsewhere costs no
// charge.
void Vexo_screw_tool::drop_pin() {
  Scene& s = scene();
  const Input& in = services().input();
  if (my_charges == 0) return;
  const double mx = in.x(0), my = in.y(0);
  if (!s.first_at<Vexo_Brick>(mx, my) && !s.first_at<Vexo_GrabAction>(mx, my)) return;
  spend_charge();
  // With its last charge spent the tool stays in the room, tinted red, whereas the needle is
  // destroyed.
  if (my_charges == 0) image_blend = kRed;
  const double pin_depth = depth - 500;
  s.create<Vexo_screw_fix>(mx, my, [&](Vexo_screw_fix& pin) { pin.depth = pin_depth; });
}

void Vexo_screw_tool::on_end_draw() {
  draw_charges(*this);
  if (drag_just_ended(*this)) {
    // Runs before place, and the pin goes where the mouse is, not where the tool has glided to.
    drop_pin();
    my_active = false;
  }
  place(*this);
}

void Vexo_screw_tool::fields(FieldList<Vexo_screw_tool>& f) {
  f.add("my_active", &Vexo_screw_tool::my_active);
  f.add("org_x", &Vexo_screw_tool::org_x);
  f.add("org_y", &Vexo_screw_tool::org_y);
  f.add("oldx", &Vexo_screw_tool::oldx);
  f.add("oldy", &Vexo_screw_tool::oldy);
  f.add("my_charges", &Vexo_screw_tool::my_charges);
}

}  // namespace vexo
