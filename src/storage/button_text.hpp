#pragma once
// What the storage buttons draw: their caption, and for the save buttons a short note under the
// button saying how the last save went.
#include <string>
#include <string_view>

namespace vexo {

class Entity;

// The caption in "Impact12", centred on the button's position.
void draw_button_caption(Entity& button, std::string_view text, int colour);

// A note that a button shows under itself for a few seconds (on one of its timers).
struct ButtonNote {
  static constexpr int kSeconds = 5;
  std::string text;

  void show(Entity& button, int timer, std::string note);
  void draw(Entity& button) const;
};

}  // namespace vexo
