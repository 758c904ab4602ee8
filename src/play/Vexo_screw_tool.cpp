/*
 * Follows the mouse while held and, in the end-draw hook, checks whether the drag has just ended.
 * If so, drop_pin() tries to spend a charge on a pin at the mouse position. The tool is placed at
 * the end of each such call, after any drop.
 */
#include "play/Vexo_screw_tool.hpp"

#include "core/type_numbers.hpp"
#include "platform/input.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_screw_fix.hpp"
#include "runtime/scene.hpp"

namespace vexo {

VEXO_TYPE(Vexo_screw_tool, kToolDragKeys<Vexo_screw_tool>)

namespace {
const ToolHomeRegistrar kHome{&Vexo_screw_tool::static_type, &distance_from_home<Vexo_screw_tool>};
}  // namespace

void Vexo_screw_tool::on_create() {
  start_at_home(*this);
}

void Vexo_screw_tool::on_left_held() { follow_held_mouse(*this); }

void Vexo_screw_tool::drop_pin() {
  Scene& s = scene();
  const Input& in = services().input();
  if (my_charges == 0) return;
  const double mx = in.x(0), my = in.y(0);
  // Checked before spend_charge(), so a drop over neither a brick nor a grab entity costs nothing.
  if (!s.first_at<Vexo_Brick>(mx, my) && !s.first_at<Vexo_GrabAction>(mx, my)) return;
  spend_charge();
  // Tested after spending, so the tint changes with the last charge.
  if (my_charges == 0) image_blend = kRed;
  const double pin_depth = depth - 500;
  s.create<Vexo_screw_fix>(mx, my, [&](Vexo_screw_fix& pin) { pin.depth = pin_depth; });
}

void Vexo_screw_tool::on_end_draw() {
  draw_charges(*this);
  if (drag_just_ended(*this)) {
    drop_pin();
    my_active = false;
  }
  place(*this);
}

}  // namespace vexo
