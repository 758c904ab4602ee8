#include "platform/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foreign_allocations.hpp"
#include "platform/sound_recipes.hpp"

namespace vexo {

namespace {

// The sound libraries SDL tries print their own complaints to stderr (ALSA eight lines on a
// machine without a sound card); the one line below says what matters, so they go nowhere while
// the device opens.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

int pick_channel(std::span<const ChannelState> channels, int priority) {
  int victim = -1;
  for (int i = 0; i < static_cast<int>(channels.size()); ++i) {
    const auto& c = channels[i];
    if (!c.busy) return i;
    if (c.priority >= priority) continue;
    if (victim < 0) {
      victim = i;
      continue;
    }
    const auto& v = channels[victim];
    if (c.priority < v.priority || (c.priority == v.priority && c.started < v.started)) victim = i;
  }
  return victim;
}

SdlAudio::SdlAudio() {
  const ForeignAllocations drivers_starting;
  {
    const QuietStderr drivers_trying;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
    } else {
      sdl_audio_ = true;
      // 1024 frames: about 23 ms of latency, few underruns on slow machines.
      if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error_ = Mix_GetError();
      } else {
        mixer_open_ = true;
      }
    }
  }
  if (!mixer_open_) {
    std::fprintf(stderr, "vexo: no sound (%s)\n", error_.c_str());
    close();
    return;
  }
  int rate = MIX_DEFAULT_FREQUENCY, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  channels_.resize(Mix_AllocateChannels(kChannels));
  for (const auto& recipe : sound_recipes()) {
    const auto wav = wav_file(synthesize(recipe, rate), rate);
    // The mixer converts the mono 16-bit file to the device's own format.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (chunk) sounds_.push_back({recipe.name, chunk});
  }
  ready_ = !channels_.empty();
  set_volume(volume());
}

void SdlAudio::set_volume(double level) {
  Audio::set_volume(level);
  if (mixer_open_) Mix_Volume(-1, static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

SdlAudio::~SdlAudio() {
  if (!left_to_exit_) close();
}

void SdlAudio::leave_to_exit() {
  if (mixer_open_) {
    // Halted, no channel uses a sound any more; the device's thread goes on mixing silence.
    Mix_HaltChannel(-1);
    for (auto& s : sounds_) Mix_FreeChunk(s.chunk);
  }
  sounds_.clear();
  channels_.clear();
  ready_ = false;
  left_to_exit_ = true;
}

void SdlAudio::close() {
  if (mixer_open_) {
    Mix_HaltChannel(-1);
    for (auto& s : sounds_) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
  }
  sounds_.clear();
  channels_.clear();
  if (sdl_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixer_open_ = sdl_audio_ = ready_ = false;
}

void SdlAudio::play(std::string_view name, int priority) {
  if (!ready_) return;
  Mix_Chunk* chunk = nullptr;
  for (const auto& s : sounds_)
    if (s.name == name) chunk = s.chunk;
  if (!chunk) return;
  for (int i = 0; i < static_cast<int>(channels_.size()); ++i) channels_[i].busy = Mix_Playing(i) != 0;
  const int ch = pick_channel(channels_, priority);
  if (ch < 0) return;
  if (channels_[ch].busy) Mix_HaltChannel(ch);
  if (Mix_PlayChannel(ch, chunk, 0) < 0) return;
  channels_[ch] = {true, priority, ++plays_};
}

}  // namespace vexo
