#pragma once
// A headless game for placeholder tests: the game's art manifest (so placeholders and bodies have
// their sizes), a recording renderer, and either a room of its own or the game's rooms with the
// play room of level files.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene.hpp"
#include "support/harness.hpp"
#include "support/recording_renderer.hpp"

namespace vexo::test {

class EditorGame : public TestGame {
 public:
  EditorGame();

  // Room "L_Placeholder_Test" (800 x 600): the registries filled, a pointer entity for the mouse,
  // a solved-test entity at (40, 40), then the entity lines.
  void add_editor_room(std::string_view entities = "");
  // The game's own rooms, started in the play room with this level text, as `vexo level play`.
  void play_level_text(std::string text, std::string file_name = "test.txt");

  // Creates an entity right now (between frames).
  template <class T>
  T& make(double x, double y) {
    if (!host.started()) start();
    return scene().create<T>(x, y);
  }
  // Effects recorded so far, in every frame.
  int sparks() const;
  RecordingRenderer& drawn() { return *drawn_; }

 private:
  RecordingRenderer* drawn_;
};

}  // namespace vexo::test
