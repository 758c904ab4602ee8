#pragma once
// The pause menu: its buttons in the middle of the room while the physics is paused.
#include <string>

#include "platform/colour.hpp"
#include "runtime/entity.hpp"

namespace vexo {

// Opens the menu when none is open (pausing the physics), else closes it (resuming it).
void script_call_menu(Entity& caller);

class MENU_mainbutton : public Entity {
  VEXO_ENTITY(MENU_mainbutton, Entity)
 public:
  static constexpr int kHoverTint = 4235519;

  static constexpr const char* kTitle = "paused";
  static constexpr const char* kShowSolution = "Show solution";
  // The heading stands this far above the first button, on a panel reaching this far out.
  static constexpr double kHeadingGap = 30, kHeadingScale = 1.5, kPanelMargin = 14;

  std::string my_function = "Exit Game";

  void on_mouse_enter() override { image_blend = kHoverTint; }
  void on_mouse_leave() override { image_blend = kWhite; }
  void on_left_release() override { button_action(); }
  // Drawn at the end of the drawing, over the dimmed room that the first button lays down.
  void on_draw() override {}
  void on_end_draw() override;
  void button_action();
};

// Opens and closes the menu when released over.
class MENU_call_menu : public Entity {
  VEXO_ENTITY(MENU_call_menu, Entity)
 public:
  std::string my_function = "Exit Game";

  void on_mouse_enter() override { image_blend = MENU_mainbutton::kHoverTint; }
  void on_mouse_leave() override { image_blend = kWhite; }
  void on_left_release() override { script_call_menu(*this); }
};

}  // namespace vexo
