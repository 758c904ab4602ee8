/*
 * Moves a tool between its home and the mouse, with the state of the drag kept in ToolDrag.
 */
#include "play/tool_drag.hpp"

#include <string>

#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/readable_text.hpp"
#include "play/vexo_tiles_emptyparent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

void ToolDrag::start_at_home(const Entity& tool) {
  org_x = oldx = tool.x;
  org_y = oldy = tool.y;
}

bool ToolDrag::follow_held_mouse(Entity& tool) {
  const Input& in = tool.services().input();
  const double mx = in.x(0), my = in.y(0);
  if (in_noclick_area(tool.scene(), mx, my)) {
    my_active = false;
    return false;
  }
  my_active = true;
  // The trailing point closes 1/101 of its gap to the tool's previous position, so this must come
  // before the tool moves. From 0 with the tool at 101 it goes to 1.
  oldx = (100 * oldx + tool.x) / 101;
  oldy = (100 * oldy + tool.y) / 101;
  tool.x = mx;
  tool.y = my;
  tool.image_angle = point_direction(tool.x, tool.y, oldx, oldy) + 180;
  return true;
}

void ToolDrag::place(Entity& tool) const {
  const Input& in = tool.services().input();
  if (my_active) {
    tool.x = in.x(0);
    tool.y = in.y(0);
  } else {
    // Each call covers 1/11 of the way left: 110 pixels from home become 100, then about 91.
    tool.x = (10 * tool.x + org_x) / 11;
    tool.y = (10 * tool.y + org_y) / 11;
  }
}

bool ToolDrag::drag_just_ended(const Entity& tool) const {
  const Input& in = tool.services().input();
  // Stays true until the caller clears my_active.
  return my_active && !in.held(0, Button::left);
}

void ToolDrag::draw_charges(const Entity& tool) const {
  // A dark rim keeps the number readable on the light backgrounds.
  draw_readable_text(tool.services().renderer(),
                     {.text = std::to_string(my_charges), .font = "font0", .x = tool.x - 30, .y = tool.y});
}

}  // namespace vexo
