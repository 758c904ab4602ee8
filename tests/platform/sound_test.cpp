#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/recording_audio.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sound_recipes.hpp"

namespace vexo {
namespace {

TEST(SoundRecipes, EveryNameTheGamePlaysHasOne) {
  for (const char* name : {"snd_e_no", "snd_amoba_spread", "snd_plop"}) EXPECT_NE(find_sound_recipe(name), nullptr) << name;
  EXPECT_EQ(find_sound_recipe("snd_nothing"), nullptr);
  for (std::size_t i = 0; i < sound_recipes().size(); ++i)
    for (std::size_t j = i + 1; j < sound_recipes().size(); ++j)
      EXPECT_NE(sound_recipes()[i].name, sound_recipes()[j].name);
}

// Every recipe, at the usual device rates: finite, audible, not clipping, short, and starting
// and ending near silence so it does not click.
TEST(SoundRecipes, SynthesiseShortCleanAudibleSounds) {
  for (const auto& recipe : sound_recipes()) {
    for (int rate : {22050, 44100, 48000}) {
      SCOPED_TRACE(testing::Message() << recipe.name << " at " << rate);
      const auto s = synthesize(recipe, rate);
      const double seconds = double(s.size()) / rate;
      EXPECT_GE(seconds, 0.05);
      EXPECT_LE(seconds, 1.0);
      double peak = 0, energy = 0;
      bool finite = true;
      for (float v : s) {
        finite = finite && std::isfinite(v);
        peak = std::max(peak, double(std::abs(v)));
        energy += double(v) * v;
      }
      ASSERT_TRUE(finite);
      EXPECT_LT(peak, 0.99);
      EXPECT_NEAR(peak, recipe.peak, 1e-3);
      EXPECT_GT(std::sqrt(energy / s.size()), 0.03);  // loud enough to hear over the room
      EXPECT_LT(std::abs(s.front()), 0.05);
      EXPECT_LT(std::abs(s.back()), 0.01);
    }
  }
}

TEST(SoundRecipes, WavImageLoadsWithSdl) {
  const auto samples = synthesize(*find_sound_recipe("snd_plop"), 44100);
  const auto wav = wav_file(samples, 44100);
  SDL_AudioSpec wav_spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &wav_spec, &buf, &len), nullptr)
      << SDL_GetError();
  EXPECT_EQ(wav_spec.freq, 44100);
  EXPECT_EQ(wav_spec.format, AUDIO_S16LSB);
  EXPECT_EQ(wav_spec.channels, 1);
  ASSERT_EQ(len, samples.size() * 2);
  // The loudest sample survives the trip.
  std::size_t loudest = 0;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (std::abs(samples[i]) > std::abs(samples[loudest])) loudest = i;
  const auto v = static_cast<Sint16>(buf[2 * loudest] | (buf[2 * loudest + 1] << 8));
  EXPECT_NEAR(v / 32767.0, samples[loudest], 1e-4);
  SDL_FreeWAV(buf);
}

TEST(PickChannel, FreeFirstThenLowestPriorityBelowThenDrop) {
  using C = ChannelState;
  struct Case {
    std::vector<C> channels;
    int priority;
    int want;
  };
  const Case cases[] = {
      {{{true, 10, 1}, {false, 0, 0}, {false, 0, 0}}, 10, 1},     // a free channel
      {{{true, 10, 1}, {true, 3, 2}, {true, 5, 3}}, 10, 1},       // lowest priority gives way
      {{{true, 4, 3}, {true, 4, 1}, {true, 4, 2}}, 10, 1},        // equals: the longest playing
      {{{true, 10, 1}, {true, 10, 2}}, 10, -1},                   // equal priority keeps its channel
      {{{true, 10, 1}, {true, 20, 2}}, 5, -1},                    // lower priority is dropped
      {{}, 10, -1},                                               // no channels at all
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(pick_channel(cases[i].channels, cases[i].priority), cases[i].want) << "case " << i;
}

struct AudioDriver {
  explicit AudioDriver(const char* name) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved = old, had = true;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    if (had)
      setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  std::string saved;
  bool had = false;
};

TEST(SdlAudio, PlaysOnTheDummyDevice) {
  AudioDriver driver("dummy");
  SdlAudio audio;
  ASSERT_TRUE(audio.ready()) << audio.error();
  EXPECT_TRUE(audio.error().empty());
  // More sounds than channels, at mixed priorities, and names nobody knows.
  for (int i = 0; i < 3 * SdlAudio::kChannels; ++i) {
    audio.play(sound_recipes()[i % sound_recipes().size()].name, i % 20);
    audio.play("snd_unknown", 100);
  }
}

// Left to the program's exit, the sounds stop at once and nothing plays any more, while the
// device stays open (closed here by hand, as the exit would).
TEST(SdlAudio, LeftToTheExitItFallsSilentAndKeepsTheDeviceOpen) {
  AudioDriver driver("dummy");
  {
    SdlAudio audio;
    ASSERT_TRUE(audio.ready()) << audio.error();
    audio.play("snd_e_no", 1);
    audio.leave_to_exit();
    EXPECT_FALSE(audio.ready());
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio.play("snd_e_no", 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 0);
}

// The player's volume is the mixer's: every channel, those playing included.
TEST(SdlAudio, TheVolumeReachesEveryChannel) {
  AudioDriver driver("dummy");
  SdlAudio audio;
  ASSERT_TRUE(audio.ready()) << audio.error();
  audio.play("snd_e_no", 1);
  audio.set_volume(0.5);
  for (int ch = 0; ch < SdlAudio::kChannels; ++ch) EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2) << ch;
  audio.set_volume(0);
  EXPECT_EQ(Mix_Volume(-1, -1), 0);
  audio.set_volume(7);  // out of range: full
  EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
}

// With every channel busy, a higher priority takes one channel and a lower one is dropped.
TEST(SdlAudio, BusyChannelsGoToTheHigherPriority) {
  AudioDriver driver("dummy");
  SdlAudio audio;
  ASSERT_TRUE(audio.ready()) << audio.error();
  for (int i = 0; i < SdlAudio::kChannels; ++i) audio.play("snd_e_no", 1);  // the longest sound
  Mix_Chunk* no = Mix_GetChunk(0);
  auto count_no = [&] {
    int n = 0;
    for (int ch = 0; ch < SdlAudio::kChannels; ++ch) n += Mix_Playing(ch) && Mix_GetChunk(ch) == no;
    return n;
  };
  ASSERT_NE(no, nullptr);
  audio.play("snd_plop", 10);
  audio.play("snd_amoba_spread", 1);
  const int left = count_no();
  // Everything above takes microseconds; a machine stalled for a quarter of a second proves nothing.
  if (Mix_Playing(-1) < SdlAudio::kChannels) GTEST_SKIP() << "sounds ended before the check";
  EXPECT_EQ(left, SdlAudio::kChannels - 1);
}

TEST(SdlAudio, WithoutADeviceStaysSilent) {
  AudioDriver driver("no_such_driver");
  SdlAudio audio;
  EXPECT_FALSE(audio.ready());
  EXPECT_FALSE(audio.error().empty());
  audio.play("snd_e_no", 10);
  // A later device opens normally: the failure left nothing behind.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudio again;
  EXPECT_TRUE(again.ready()) << again.error();
}

TEST(RecordingAudio, RecordsNameAndPriorityInOrder) {
  RecordingAudio rec;
  Audio& audio = rec;
  audio.play("snd_plop", 10);
  audio.play("snd_e_no", 3);
  audio.play("snd_plop", 10);
  EXPECT_EQ(rec.played, (std::vector<RecordingAudio::Played>{{"snd_plop", 10}, {"snd_e_no", 3}, {"snd_plop", 10}}));
  EXPECT_EQ(rec.count("snd_plop"), 2u);
  rec.clear();
  EXPECT_TRUE(rec.played.empty());
}

}  // namespace
}  // namespace vexo
