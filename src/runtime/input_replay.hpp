#pragma once
// An input script played into a running game in place of the player's input: what the game
// reads each frame is the script's alone, while the player's own input of that frame is kept
// aside to be looked at. It starts as the game starts in a room: its frame 1 is the frame after
// the one it was begun in, its frame 0 events are applied before that, the input starts from
// rest, the clock reads frame time counted from the same start and the room it enters first gets
// the random numbers of the script's seed (or the default one), so the replay plays as it does
// headless; when it ends, the game's own seed is back.
#include <cstdint>

#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "runtime/input_script.hpp"

namespace vexo {

class Services;

// Frame time counted from the replay's start; the scene's own frame count does not move it.
class ReplayClock final : public Clock {
 public:
  void set_frame(std::int64_t frame) { frame_ = frame; }
  static constexpr double kFramesPerSecond = 60;

 protected:
  double source_ms() const override { return static_cast<double>(frame_) * 1000.0 / kFramesPerSecond; }

 private:
  std::int64_t frame_ = 0;
};

class InputReplay {
 public:
  InputReplay(InputScript script, std::int64_t begun_in);

  // Before the scene's frame: the player's input moves aside and the script's takes its place;
  // the replay's clock stands in for the game's.
  void before_frame(Services& services, std::int64_t scene_frame);
  // The room it is for is being entered, its entities not yet placed: the random numbers the
  // program would play the script with, as when the game starts in that room.
  void room_entered(Services& services);
  // The game's clock back, and input from rest (the player's held buttons are not known).
  void finish(Services& services);

  // The script's frame that the scene's frame is.
  std::int64_t frame_of(std::int64_t scene_frame) const { return scene_frame - begun_in_; }
  std::int64_t length() const { return script_.length(); }
  const Input& player_input() const { return player_; }

 private:
  InputScript script_;
  std::int64_t begun_in_;
  Input input_, player_;
  ReplayClock clock_;
  Clock* game_clock_ = nullptr;
  bool entered_ = false;
  std::uint64_t game_seed_ = 1;
};

}  // namespace vexo
