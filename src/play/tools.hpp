#pragma once
// The tools the player drags from a home position: the needle joins the two bricks it passes
// over in one drag, the screw tool drops a screw pin where a drag ends over a brick. Both glide
// home when let go.
#include "play/tiles.hpp"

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

class Vexo_Needle : public vexo_tiles_emptyparent, public ToolDrag {
  VEXO_ENTITY(Vexo_Needle, vexo_tiles_emptyparent)
 public:
  EntityId o1 = kNoone, o2 = kNoone;  // bricks collected in this drag

  void on_create();
  void on_left_held() override;
  void on_end_draw() override;

  static void fields(FieldList<Vexo_Needle>& f);

 private:
  void collect_and_join();
  // The brick of the last join, not collected again until the needle has left it.
  EntityId just_joined_ = kNoone;
};

class Vexo_screw_tool : public vexo_tiles_emptyparent, public ToolDrag {
  VEXO_ENTITY(Vexo_screw_tool, vexo_tiles_emptyparent)
 public:
  static constexpr int kRed = 255;

  void on_create();
  void on_left_held() override;
  void on_end_draw() override;

  static void fields(FieldList<Vexo_screw_tool>& f);

 private:
  void drop_pin();
};

}  // namespace vexo
