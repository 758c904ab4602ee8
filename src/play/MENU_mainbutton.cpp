#include "play/MENU_mainbutton.hpp"

#include "core/type_numbers.hpp"
#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/MENU_setting.hpp"
#include "play/pause.hpp"
#include "runtime/scene.hpp"

#include "play/readable_text.hpp"

namespace vexo {

VEXO_DEFINE_TYPE(MENU_mainbutton, type_number::MENU_mainbutton, "MENU_mainbutton", "spr_MENU_mainbutton")
VEXO_DEFINE_TYPE(MENU_call_menu, type_number::MENU_call_menu, "MENU_call_menu", "spr_MENU_call_menu")

void script_call_menu(Entity& caller) {
  Scene& s = caller.scene();
  if (s.exists<MENU_mainbutton>()) {
    script_physics_pause_enable(s, false);
    s.for_each<MENU_mainbutton>([&](MENU_mainbutton& b) { s.destroy(b); });
    return;
  }
  if (s.room() == 1) s.goto_next_room();
  script_physics_pause_enable(s, true);
  const double depth = caller.depth;
  double y = s.room_height() / 2.0 - 128;
  const char* functions[] = {nullptr, "Continue", "Restart"};
  for (const char* function : functions) {
    auto& b = s.create<MENU_mainbutton>(s.room_width() / 2.0, y, [&](MENU_mainbutton& m) {
      m.depth = depth;
      m.image_yscale = 0.5;
    });
    if (function) b.my_function = function;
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
    script_call_menu(*this);
  } else if (my_function == "Restart") {
    // The level again, running: the menu goes with the room.
    script_physics_pause_enable(s, false);
    s.restart_room();
  } else {
    s.log("default button action");
  }
}

void MENU_mainbutton::on_end_draw() {
  Renderer& r = services().renderer();
  Scene& s = scene();
  if (s.first<MENU_mainbutton>() == this) {
    draw_dimmed_room(r, s.room_width(), s.room_height(), 0.45);
    draw_readable_text(r, {.text = kTitle, .font = "Impact24_ABC", .x = x, .y = y - display_height() / 2 - 36,
                           .xscale = 1.5, .yscale = 1.5, .halign = HAlign::center, .valign = VAlign::middle});
  }
  draw_self();
  const TextDraw label{
      .text = my_function, .font = "Impact24_ABC", .x = x, .y = y, .halign = HAlign::center, .valign = VAlign::middle};
  draw_shadowed_text(r, label, -1, -1);
}

void MENU_mainbutton::fields(FieldList<MENU_mainbutton>& f) { f.add("my_function", &MENU_mainbutton::my_function); }
void MENU_call_menu::fields(FieldList<MENU_call_menu>& f) { f.add("my_function", &MENU_call_menu::my_function); }

}  // namespace vexo
