#pragma once
// A headless game for the title screen and effect tests: their images at the game's sizes, a
// recording renderer, and rooms of 800 x 600 followed by an empty "next" room.
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/recording_renderer.hpp"
#include "runtime/scene.hpp"
#include "support/harness.hpp"

namespace vexo::test {

// A plain entity with an image and no behaviour, to be faded, wiggled or covered.
class ui_prop : public Entity {
  VEXO_ENTITY(ui_prop, Entity)
};

class UiGame : public TestGame {
 public:
  static constexpr int kWhite64 = 1, kBubble = 2, kFx = 3, kCrossFade = 4, kOld = 5, kNew = 6;

  UiGame();
  // Room "R_Test" holding the entity lines, then room "R_Next".
  void add_rooms(std::string_view entities);
  RecordingRenderer& drawn() { return *drawn_; }

 private:
  RecordingRenderer* drawn_;
};

}  // namespace vexo::test
