/*
 * Sets up a game that records its drawing, starts a room from text and turns simulated input into
 * frames. start_room comes before make_field, which needs the running scene.
 */
#include "text/text_game.hpp"

#include <memory>

#include "core/registries.hpp"
#include "core/test_records.hpp"
#include "platform/fonts.hpp"

namespace vexo::test {

// The host owns the renderer; drawn_ is taken before the move empties r.
TextGame::TextGame() {
  auto r = std::make_unique<RecordingRenderer>(4);
  drawn_ = r.get();
  host.renderer = std::move(r);
  add_sprite("spr_TE_Text_input_field", 300, 400, 300, 200, 150);
  add_sprite("spr_S2TXT_tool", 301, 112, 52, 56, 26);
  add_sprite("spr_S2TXT_MultipleSelect", 302, 24, 24, 12, 12);
}

Scene& TextGame::start_room(std::string_view entities) {
  add_room("room T_Text\nsize 800 600\n" + std::string(entities), "T_Text.room");
  Scene& s = start();
  script_S2TXT_init(globals(s));
  register_test_records(s);
  return s;
}

double field_line_height() { return FontLibrary::shared().measure("ABC!", TE_Text_input_field::kFont).height; }

// Two lines at a line height of 20 need 2.5 * 20 = 50 pixels, so the scale is 50 / 300.
TE_Text_input_field& TextGame::make_field(double x, double y, int lines) {
  const double yscale = (lines + 0.5) * field_line_height() / 300;
  return scene().create<TE_Text_input_field>(x, y, [yscale](TE_Text_input_field& f) { f.image_yscale = yscale; });
}

void TextGame::click_at(double x, double y, Button b) {
  click(x, y, b);
  step();
}

// An empty `typed` sends the key alone.
void TextGame::tap_key(int key, std::string typed) {
  key_press(key);
  if (!typed.empty()) type_text(std::move(typed));
  step();
  key_release(key);
  step();
}

}  // namespace vexo::test
