#pragma once
// What the storage buttons draw: their caption, and a note near the button saying what became
// of its last save, load or export.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/entity.hpp"

namespace vexo {

class Renderer;
class Scene;

// The caption in "Impact12", centred on the button's position.
void draw_button_caption(Entity& button, std::string_view text, int colour);

// The text broken into lines no wider than `max_width` in the font: at spaces, at line breaks,
// and inside a word (a long file name) that is wider than a line on its own.
std::vector<std::string> wrap_text(Renderer& r, std::string_view text, std::string_view font, double max_width);

// Where a note stands: its lines and the box round them, inside the room, under the button (or
// over it when there is no room below), centred on the button as far as the room's edges allow.
struct NoteLayout {
  static constexpr const char* kFont = "font0";
  static constexpr double kMaxWidth = 250;  // of the text; a longer note takes more lines
  static constexpr double kPadX = 4, kPadY = 2;  // round the text, inside the box
  static constexpr double kMargin = 4;            // kept free at the room's edges
  static constexpr double kGap = 2;               // between the button and the box

  std::vector<std::string> lines;
  double line_height = 0;
  double left = 0, top = 0, width = 0, height = 0;  // the box

  static NoteLayout make(Renderer& r, std::string_view text, double centre_x, double button_top,
                         double button_bottom, double room_width, double room_height);
};

// A note that a button shows near itself for a few seconds (on one of its timers). It is drawn
// by an o_button_note in front of the other instruments, so a note of two or three lines can
// reach over its neighbours and stay readable.
struct ButtonNote {
  static constexpr int kSeconds = 5;
  std::string text;
  EntityId drawn_by = kNoone;

  void show(Entity& button, int timer, std::string note);
  void clear(Scene& scene);
};

// How many records a level text holds (lines that open one).
int count_level_records(std::string_view level_text);
// "1 piece", "12 pieces".
std::string pieces(int n);

}  // namespace vexo
