#pragma once
// A headless game for play tests: the body images at their game sizes, recorded sounds, and a
// level room built from entity lines with a mouse pointer entity and a solved-test entity.
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>
#include <string_view>

#include "support/recording_audio.hpp"
#include "runtime/scene.hpp"
#include "support/harness.hpp"

namespace vexo::test {

class PlayGame : public TestGame {
 public:
  PlayGame();

  // Adds room "L_Test" (800 x 600, gravity as given) holding pointer entities for devices 0 and
  // 3, a solved-test entity, then `entities` (room-file entity lines).
  void add_level(std::string_view entities, double gravity_y = 10);

  RecordingAudio& audio() { return *audio_; }

 private:
  RecordingAudio* audio_;
};

}  // namespace vexo::test
