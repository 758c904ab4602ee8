#include "play/Vexo_Solved_Test.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/settings.hpp"
#include "play/MENU_mainbutton.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_MetalRing.hpp"
#include "play/button_parent.hpp"
#include "play/pause.hpp"
#include "storage/solved_levels.hpp"
#include "runtime/scene.hpp"
#include "storage/store_client.hpp"
#include "text/TE_Text_input_field.hpp"

#include "play/readable_text.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(Vexo_Solved_Test, type_number::Vexo_Solved_Test, "Vexo_Solved_Test", "spr_Vexo_Solved_Test")

std::string level_name_of_room(std::string_view room_name) {
  std::string name(room_name.size() > 2 ? room_name.substr(2) : std::string_view{});
  if (auto rem = name.find("_REM"); rem != std::string::npos) name.resize(rem + 1);
  for (char& c : name)
    if (c == '_') c = ' ';
  return name.size() < 2 ? std::string() : name;
}

void Vexo_Solved_Test::on_create() {
  image_alpha = 0.3;
  set_timer(kCheckTimer, scene().room_speed());
  // At most one: an older one moves here and this one goes.
  bool others = false;
  scene().for_each<Vexo_Solved_Test>([&](Vexo_Solved_Test& other) {
    if (&other == this) return;
    other.x = static_cast<double>(x);
    other.y = static_cast<double>(y);
    others = true;
  });
  if (others) scene().destroy(*this);
}

void Vexo_Solved_Test::on_room_start() {
  Scene& s = scene();
  if (s.room() == 0) s.goto_next_room();
  my_time = my_time_needed;
  set_timer(kCheckTimer, s.room_speed());
  level_name = level_name_of_room(s.room_name());
  // The start-up room raises the pause flag without pausing the world; a level must not start
  // with its clicks refused. A world really paused (a menu opened in the previous room) stays so.
  const Physics& physics = s.services().physics();
  if (!level_name.empty() && physics_pause_flag(s) && !physics.paused())
    script_physics_pause_enable(s, false);
  // A level entered with the world paused (Escape on the title, or a room left while the menu was
  // open) shows the menu, so that the player sees why nothing moves and how to go on.
  if (!level_name.empty() && physics.paused() && !s.exists<MENU_mainbutton>()) script_call_menu(*this);
  room_start_frame_ = s.frame();
}

void Vexo_Solved_Test::on_key_release(int key) {
  Scene& s = scene();
  if (key == kMuteKey && !text_field_has_focus(s)) s.services().settings().toggle_muted();
  const int last = s.room_count() - 1;
  switch (key) {
    case key::backspace:
    case key::escape: script_call_menu(*this); break;
    case key::page_up:
      if (s.room() == last)
        s.goto_room(0);
      else
        s.goto_next_room();
      break;
    case key::page_down:
      if (s.room() > 1)
        s.goto_previous_room();
      else if (s.room() == 1)
        s.goto_room(last - 1);
      break;
    default: break;
  }
}

void Vexo_Solved_Test::solved_check() {
  Scene& s = scene();
  set_timer(kCheckTimer, s.room_speed());
  if (!playing()) return;
  if (auto* chooser = s.first<o_button_LevelChoose>(); chooser && chooser->my_hide_nextlevel_button) return;
  bool pass = !level_name.empty();
  if (pass)
    s.for_each<Vexo_Brick>([&](Vexo_Brick& b) {
      if (!b.in_order()) pass = false;
    });
  const bool counting = my_time > 0;
  if (my_time > 0) my_time = pass ? my_time - 1 : 5;
  if (my_time < 0) my_time = 0;
  if (my_time != 0) return;
  const TypeInfo* editor_button = TypeRegistry::find("WRAP_Test_StartStop");
  if (editor_button && s.first(*editor_button)) return;
  // A built-in level is remembered for the level-select screen the moment its countdown ends.
  if (counting && !record_level_solved(s.services().files(), s.room_name(), &s.services().log()))
    globals(s).progress_not_saved = true;
  if (s.exists<button_nextlevel>()) return;
  const double d = depth;
  s.create<button_nextlevel>(s.room_width() / 2.0, s.room_height() / 2.0,
                             [&](button_nextlevel& b) { b.depth = d; });
}

void Vexo_Solved_Test::on_timer(int timer) {
  if (timer == kCheckTimer)
    solved_check();
  else if (timer == kResumeTimer)
    resume_play();
}

void script_resume_play(Scene& scene) {
  scene.for_each<Vexo_MetalRing>([](Vexo_MetalRing& ring) { ring.link_rings(); });
  script_physics_pause_enable(scene, false);
}

void Vexo_Solved_Test::resume_play() { script_resume_play(scene()); }

std::string Vexo_Solved_Test::display_text() const {
  if (my_running_in_modus == my_running_in_modus_ED) return "ED";
  if (my_time == 0) return "solved    ";
  return std::to_string(my_time);
}

void Vexo_Solved_Test::on_end_draw() {
  if (level_name.empty()) return;
  image_angle = std::fmod(image_angle + 3, 360.0);
  Renderer& r = services().renderer();
  std::string text = display_text();
  // Centred, so the trailing blanks of "solved" would push it off to the left.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  draw_shadowed_text(
      r, {.text = text, .font = "font0", .x = x, .y = y, .halign = HAlign::center, .valign = VAlign::middle}, 1, 2);
  const std::int64_t shown = scene().frame() - room_start_frame_;
  if (shown < kNameFrames) {
    const double fade = std::min(1.0, static_cast<double>(kNameFrames - shown) / scene().room_speed());
    draw_readable_text(r, {.text = level_name, .font = "Impact24_ABC", .x = scene().room_width() / 2.0, .y = 56,
                           .alpha = fade, .xscale = 1.2, .yscale = 1.2, .halign = HAlign::center,
                           .valign = VAlign::middle});
  }
}

void Vexo_Solved_Test::on_http_reply(const HttpReply& reply) { script_store_reply(*this, reply); }

void Vexo_Solved_Test::fields(FieldList<Vexo_Solved_Test>& f) {
  f.add("my_time_needed", &Vexo_Solved_Test::my_time_needed);
  f.add("my_time", &Vexo_Solved_Test::my_time);
  f.add("level_name", &Vexo_Solved_Test::level_name);
  f.add("my_running_in_modus", &Vexo_Solved_Test::my_running_in_modus);
}

}  // namespace vexo

namespace vexo {
namespace {
// The room after the last level sends the game back to its start.
void back_to_the_start(Scene& scene) { scene.goto_room(0); }
const RoomCodeRegistrar gG_code{"gG", &back_to_the_start};
}  // namespace
}  // namespace vexo
