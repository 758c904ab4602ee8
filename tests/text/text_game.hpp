#pragma once
// A headless game for the text workbench: the field, tool and marker images at the game's
// sizes (origins at their centres), a recording renderer, and one 800 x 600 room whose type
// registry holds the initial entries and the test record types.
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/harness.hpp"
#include "support/recording_renderer.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo::test {

class TextGame : public TestGame {
 public:
  TextGame();
  // Starts the room holding these entity lines (room-file statements), then fills the registry.
  Scene& start_room(std::string_view entities = {});
  RecordingRenderer& drawn() { return *drawn_; }

  // A field at (x, y) showing `lines` display lines (image 400 wide).
  TE_Text_input_field& make_field(double x, double y, int lines);

  // A click and the frame after it; a key pressed in one frame and released in the next, with
  // the character it types (if any) arriving in the frame of the press.
  void click_at(double x, double y, Button b = Button::left);
  void tap_key(int key, std::string typed = {});
  // Types one character with an ordinary letter key.
  void type(std::string utf8) { tap_key('a', std::move(utf8)); }

 private:
  RecordingRenderer* drawn_;
};

// Line height of the field's font, as every field measures it.
double field_line_height();

}  // namespace vexo::test
