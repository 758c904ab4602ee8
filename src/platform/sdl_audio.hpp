#pragma once
// Sound on SDL2_mixer. The named sounds are synthesised from their recipes when the device
// opens. Without a usable audio device the game runs silently: construction never fails and
// play() does nothing. One instance at a time (the mixer is process-wide).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"

struct Mix_Chunk;

namespace vexo {

struct ChannelState {
  bool busy = false;
  int priority = 0;
  std::uint64_t started = 0;  // play order, for ties
};

// The channel a sound of `priority` plays on: a free one, else the one playing the lowest
// priority below it (the longest-playing of equals), else -1 (the sound is dropped).
int pick_channel(std::span<const ChannelState> channels, int priority);

class SdlAudio : public Audio {
 public:
  static constexpr int kChannels = 16;

  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool ready() const { return ready_; }
  // Why there is no sound; empty when ready.
  const std::string& error() const { return error_; }
  // Plays the named sound once; unknown names are ignored.
  void play(std::string_view name, int priority) override;
  void set_volume(double level) override;
  // For a program about to end: stops and frees every sound, but leaves the device open for the
  // exit to take away. Closing it waits for the device's thread to finish its buffer (a whole
  // one, 23 to 46 ms, on the dummy device). Silent from here on, also when destroyed.
  void leave_to_exit();

 private:
  struct Sound {
    std::string_view name;
    Mix_Chunk* chunk;
  };
  void close();

  bool sdl_audio_ = false, mixer_open_ = false, ready_ = false, left_to_exit_ = false;
  std::string error_;
  std::vector<Sound> sounds_;
  std::vector<ChannelState> channels_;
  std::uint64_t plays_ = 0;
};

}  // namespace vexo
