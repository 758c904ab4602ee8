/*
 * Sets up a headless game whose drawing is recorded, fills it with a test room or a level text,
 * and counts sparks in the recording.
 */
#include "editor/editor_game.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/level_command.hpp"

namespace vexo::test {

EditorGame::EditorGame() {
  auto renderer = std::make_unique<RecordingRenderer>();
  // The plain pointer is taken before the move hands ownership to host; it is valid as long as
  // host keeps this renderer.
  drawn_ = renderer.get();
  host.renderer = std::move(renderer);
  std::string error;
  if (!host.sprites.load_file(assets_dir() + "/sprites/manifest.txt", error)) ADD_FAILURE() << error;
}

void EditorGame::add_editor_room(std::string_view entities) {
  std::string text = "room L_Placeholder_Test\nsize 800 600\ncode startup\n";
  text += "entity TW_mouseinput_pixel 0 0 dev=0 persistent=1\n";
  text += "entity Vexo_Solved_Test 40 40\n";
  text += entities;
  add_room(text, "L_Placeholder_Test.room");
}

void EditorGame::play_level_text(std::string text, std::string file_name) {
  use_game_assets();
  std::string error;
  // The play room has to be added before start().
  if (!add_level_file_room(host, assets_dir(), std::move(file_name), std::move(text), error)) ADD_FAILURE() << error;
  start();
}

int EditorGame::sparks() const {
  int n = 0;
  auto count = [&n](const std::vector<DrawCall>& calls) {
    for (const DrawCall& c : calls) n += c.kind == DrawKind::effect && c.effect_kind == EffectKind::spark;
  };
  // Draws made before the first frame are kept apart, so they are counted separately.
  count(drawn_->frames_before_first());
  for (const auto& f : drawn_->frames()) count(f.calls);
  return n;
}

}  // namespace vexo::test
