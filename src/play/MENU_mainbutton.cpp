/*
 * Builds, closes, operates and draws the pause menu. script_call_menu is a toggle whose only state
 * is whether a button exists: with one present it resumes the physics and destroys them all,
 * otherwise it pauses and stacks new buttons, with the settings row made after them. A release on
 * a button reaches button_action, which picks the action by comparing the label text, so that
 * string is both caption and command. Drawing happens in the end-draw pass, where the first button
 * also lays down the backdrop for the others.
 */
#include "play/MENU_mainbutton.hpp"

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/MENU_setting.hpp"
#include "play/pause.hpp"
#include "runtime/scene.hpp"

#include "play/readable_text.hpp"
#include "play/MENU_setting.hpp"
#include "play/MENU_show_solution.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vexo {

constexpr Key<MENU_mainbutton> kMenuMainbuttonKeys[] = {
    {.member = VEXO_MEMBER(my_function)},
};

constexpr Key<MENU_call_menu> kMenuCallMenuKeys[] = {
    {.member = VEXO_MEMBER(my_function)},
};

VEXO_TYPE(MENU_mainbutton, kMenuMainbuttonKeys)
VEXO_TYPE(MENU_call_menu, kMenuCallMenuKeys)

namespace {
// In front of everything a room places (the title's cover stands at -1000), behind the pointers.
constexpr double kMenuDepth = -100000;
}  // namespace

void script_call_menu(Entity& caller) {
  Scene& s = caller.scene();
  if (s.exists<MENU_mainbutton>()) {
    script_physics_pause_enable(s, false);
    s.for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { s.destroy(b); });
    return;
  }
  script_physics_pause_enable(s, true);
  // A smaller depth lies further in front, so the menu takes the caller's depth when that is below
  // kMenuDepth: a caller at -1000000 keeps -1000000, one at 0 gives -100000.
  const double depth = std::min(static_cast<double>(caller.depth), kMenuDepth);
  double y = s.room_height() / 2.0 - 128;
  // Going on stands first and leaving the game last; the title has nothing to restart.
  std::vector<std::string> functions{"Continue"};
  if (s.room() != 1) functions.push_back("Restart");
  if (solution_offered(s)) functions.push_back(MENU_mainbutton::kShowSolution);
  functions.push_back("Exit Game");
  for (const std::string& function : functions) {
    auto& b = s.create<MENU_mainbutton>(s.room_width() / 2.0, y, [&](MENU_mainbutton& m) {
      m.depth = depth;
      m.image_yscale = 0.5;
    });
    b.my_function = function;
    // The step follows the scaled height: a button shown 32 high puts the next one 42 lower.
    y += b.display_height() + 10;
  }
  add_menu_settings(s, depth);
}

void MENU_mainbutton::button_action() {
  Scene& s = scene();
  if (my_function == "Button" || my_function == "Music") return;
  if (my_function == "Exit Game") {
    s.end_game();
  } else if (my_function == "Restart Game") {
    s.restart_game();
  } else if (my_function == "Continue") {
    // A button exists at this point, so the toggle takes its closing branch. That destroys this
    // very button, so nothing may use its members afterwards.
    script_call_menu(*this);
  } else if (my_function == "Restart") {
    // The level again, running: the menu goes with the room.
    script_physics_pause_enable(s, false);
    // This goes through the counting restart, which is what later brings the solution into the
    // menu.
    script_player_restart(s);
  } else if (my_function == kShowSolution) {
    script_show_solution(s);
  } else {
    s.log("default button action");
  }
}

void MENU_mainbutton::on_end_draw() {
  Renderer& r = services().renderer();
  Scene& s = scene();
  // Only one button may do this: repeated for each, the dimming would add up and cover buttons
  // already drawn.
  if (s.first<MENU_mainbutton>() == this) {
    draw_dimmed_room(r, s.room_width(), s.room_height(), 0.45);
    // A panel under the heading, the buttons and the settings row, so that no text of the room
    // reads through them.
    double bottom = y, half_width = display_width() / 2;
    // Widens the panel to an entity's lower edge and to its farther side, measured from this
    // button's centre, so entities off that centre are covered too.
    const auto cover = [&](Entity& e) {
      bottom = std::max(bottom, e.y + e.display_height() / 2);
      half_width = std::max(half_width, std::abs(e.x - x) + e.display_width() / 2);
    };
    s.for_each<MENU_mainbutton>(cover);
    s.for_each<MENU_setting>(cover);
    // With y at 112 and a height of 32 the heading's middle is at 112 - 16 - 30 = 66.
    const double heading_y = y - display_height() / 2 - kHeadingGap;
    const double heading_h = r.measure_text(kTitle, "Impact24_ABC", kHeadingScale, kHeadingScale).height;
    r.draw_rectangle({.x1 = x - half_width - kPanelMargin, .y1 = heading_y - heading_h / 2 - kPanelMargin,
                      .x2 = x + half_width + kPanelMargin, .y2 = bottom + kPanelMargin, .colour = kBlack,
                      .alpha = 0.9});
    draw_readable_text(r, {.text = kTitle, .font = "Impact24_ABC", .x = x, .y = heading_y, .xscale = kHeadingScale,
                           .yscale = kHeadingScale, .halign = HAlign::center, .valign = VAlign::middle});
  }
  draw_self();
  const TextDraw label{
      .text = my_function, .font = "Impact24_ABC", .x = x, .y = y, .halign = HAlign::center, .valign = VAlign::middle};
  draw_shadowed_text(r, label, -1, -1);
}

}  // namespace vexo
