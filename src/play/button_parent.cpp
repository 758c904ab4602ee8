/*
 * Drives the buttons that change or restart rooms. While active, the base sets the alpha in the
 * begin-draw hook, pulsing only once a Vexo_Solved_Test has a level name, and passes a left
 * release to button_action(), which each derived button overrides. The next-level button also
 * requires the press to have begun on it, and the restart button replaces the pulse when the level
 * is lost.
 */
#include "play/button_parent.hpp"

#include <cmath>
#include <numbers>

#include "core/type_numbers.hpp"
#include "platform/clock.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/o_drawtext.hpp"
#include "play/readable_text.hpp"
#include "play/MENU_show_solution.hpp"
#include "runtime/scene.hpp"

namespace vexo {

constexpr Key<button_parent> kButtonParentKeys[] = {
    {.member = VEXO_MEMBER(my_flag_active)},
    {.member = VEXO_MEMBER(my_flag_show)},
};

constexpr Key<o_button_LevelChoose> kOButtonLevelChooseKeys[] = {
    {.member = VEXO_MEMBER(my_text)},
    {.member = VEXO_MEMBER(my_hide_nextlevel_button)},
};

VEXO_TYPE(button_parent, kButtonParentKeys)
VEXO_TYPE(button_nextlevel)
VEXO_TYPE(button_Level_Restart)
VEXO_TYPE(o_button_Home)
VEXO_TYPE(o_button_LevelChoose, kOButtonLevelChooseKeys)

namespace {
constexpr double kInFront = 500;

double seconds(const Entity& e) { return e.services().clock().now_ms() / 1000; }
}  // namespace

void button_parent::on_begin_draw() {
  // An inactive button keeps whatever alpha it has.
  if (!my_flag_active) return;
  if (!my_flag_show) {
    image_alpha = 0;
    return;
  }
  const auto* solved = scene().first<Vexo_Solved_Test>();
  // The pulse runs between 0.4 and 0.9, since |sin| / 2 adds at most 0.5.
  if (!solved || solved->level_name.empty())
    image_alpha = 0;
  else
    image_alpha = std::abs(std::sin(seconds(*this))) / 2 + 0.4;
}

void button_nextlevel::on_create() {
  scene().for_each<o_drawtext>([](o_drawtext& label) { label.scene().destroy(label); });
  depth -= kInFront;
}

void button_nextlevel::button_action() {
  // A level solved by its shown solution is still the player's to solve.
  if (!solution_showing(scene())) scene().goto_next_room();
}

void button_nextlevel::on_left_release() {
  // This has to run before on_global_left_release() for the same release: that clears the flag
  // too, and the click would be lost.
  if (pressed_here_) button_action();
  pressed_here_ = false;
}

void button_nextlevel::on_draw() {
  // A dark disc behind it, so that it shows on pale backgrounds as well.
  if (image_alpha > 0)
    services().renderer().draw_circle({.x = x, .y = y, .radius = display_width() / 2, .colour = kBlack, .alpha = 0.45});
  draw_self();
}

void button_nextlevel::on_end_draw() {
  Renderer& r = services().renderer();
  const std::string_view text = kRingText;
  const double w = display_width(), h = display_height();
  const double t = seconds(*this);
  const int n = static_cast<int>(text.size());  // 23
  // Starting at 1 leaves out the last character, a blank, but its slot still counts in n and keeps
  // a gap between the end and the start of the text.
  for (int i = 1; i < n; ++i) {
    // Position n - i counted from 1: the 22nd character back to the 1st.
    const std::string_view letter = text.substr(n - 1 - i, 1);
    if (letter == " ") continue;
    // Slots are 1/23 of a turn apart. Adding the seconds turns the ring by one radian a second, a
    // full round in about 6.3 s.
    const double a = t + 2 * std::numbers::pi * i / n;
    const double cx = x + w / 2 * std::sin(a), cy = y + h / 2 * std::cos(a);
    const TextDraw d{
        .text = letter, .font = "font0", .x = cx, .y = cy, .halign = HAlign::center, .valign = VAlign::middle};
    draw_shadowed_text(r, d, 1, 1);
  }
}

void button_Level_Restart::on_create() { depth -= kInFront; }

void button_Level_Restart::on_begin_draw() {
  // The base runs first, so its alpha stands unless the level is lost; then the lines below
  // override it.
  button_parent::on_begin_draw();
  if (!level_lost(scene())) return;
  const double t = seconds(*this);
  image_alpha = 1;
  // The scale swings between 1.25 and 1.75, about once a second (2 pi / 6 = 1.05 s).
  image_xscale = image_yscale = 1.5 + 0.25 * std::sin(6 * t);
}

void button_Level_Restart::on_end_draw() {
  if (!level_lost(scene())) return;
  draw_readable_text(services().renderer(), {.text = kLostText, .font = "font0", .x = x, .y = y + display_height() / 2 + 4,
                                             .halign = HAlign::center});
}

void button_Level_Restart::button_action() { script_player_restart(scene()); }

void o_button_Home::on_create() { depth -= kInFront; }
void o_button_Home::button_action() { scene().goto_room(1); }

void o_button_LevelChoose::on_create() {
  my_text.assign(1, '+');  // not = "+": GCC 12 takes that inlined copy for an overlapping one (-Wrestrict)
  my_hide_nextlevel_button = false;
}

void o_button_LevelChoose::button_action() {
  Scene& s = scene();
  // A plus sign means the next room; other text is looked up in the room names.
  if (my_text == "+") {
    s.goto_next_room();
    return;
  }
  // The last room is not searched because it is the fallback when no earlier name contains the
  // text. The match is by substring and the first hit wins, so "level1" also finds an earlier
  // "level10".
  const int last = s.room_count() - 1;
  for (int i = 0; i < last; ++i)
    if (s.room_def(i).name.find(my_text) != std::string::npos) {
      s.goto_room(i);
      return;
    }
  s.goto_room(last);
}

}  // namespace vexo
