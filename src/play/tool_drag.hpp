#pragma once
// The drag the player's tools share (needle, screw tool): each follows the mouse from a home
// position while held and glides home when let go.
#include "play/tool_home.hpp"
#include "base/direction.hpp"
#include "runtime/entity.hpp"

namespace vexo {

// What both tools keep of a drag.
struct ToolDrag {
  bool my_active = false;
  double org_x = 0, org_y = 0;  // home
  double oldx = 0, oldy = 0;    // trailing point: the tool points away from it
  int my_charges = -1;          // uses left; -1 unlimited

  void start_at_home(const Entity& tool);
  // Follows the mouse while held; false when the mouse is in a no-click area.
  bool follow_held_mouse(Entity& tool);
  // The end of the drawing: follows the mouse while active, else glides home.
  void place(Entity& tool) const;
  // One use spent; unlimited stays unlimited.
  void spend_charge() { my_charges = my_charges - 1 < -1 ? -1 : my_charges - 1; }
  // True in the frame the mouse's left button is let go after an active drag.
  bool drag_just_ended(const Entity& tool) const;
  void draw_charges(const Entity& tool) const;
};

template <class Self>
constexpr Key<Self> kToolDragKeys[] = {
    {.member = VEXO_MEMBER(my_active)}, {.member = VEXO_MEMBER(org_x)}, {.member = VEXO_MEMBER(org_y)},
    {.member = VEXO_MEMBER(oldx)},      {.member = VEXO_MEMBER(oldy)},  {.member = VEXO_MEMBER(my_charges)},
};

// How far a tool of the type stands from its home, for its ToolHomeRegistrar.
template <class Tool>
double distance_from_home(const Entity& e) {
  const auto& t = static_cast<const Tool&>(e);
  return point_distance(t.x, t.y, t.org_x, t.org_y);
}

}  // namespace vexo
