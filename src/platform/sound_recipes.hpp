#pragma once
// The game's named sounds, made at start-up from recipes: each sound is a few voices (a
// waveform with a pitch sweep, an optional share of noise and a low-pass, under an
// attack-then-decay envelope), mixed and scaled to a peak level.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexo {

enum class Wave { sine, triangle, square, noise };

struct Voice {
  double start = 0;                    // seconds into the sound
  double length = 0.1;                 // seconds
  Wave wave = Wave::sine;
  double freq = 440, freq_end = 440;   // Hz, swept exponentially over the voice
  double attack = 0.003;               // seconds of linear rise
  double decay = 0.05;                 // time constant (s) of the exponential fall after it
  double level = 1;                    // loudness relative to the other voices
  double noise = 0;                    // share of white noise in the voice, 0..1
  double lowpass = 0;                  // one-pole low-pass corner in Hz, 0 for none
};

struct SoundRecipe {
  std::string_view name;
  std::span<const Voice> voices;
  double peak = 0.5;  // loudest sample of the finished sound, full scale 1
};

std::span<const SoundRecipe> sound_recipes();
const SoundRecipe* find_sound_recipe(std::string_view name);

// Mono samples in -1..1; the same every run (the noise is seeded).
std::vector<float> synthesize(const SoundRecipe& recipe, int sample_rate);

// A 16-bit mono PCM WAV file image of the samples, for loaders that take files.
std::vector<std::uint8_t> wav_file(const std::vector<float>& samples, int sample_rate);

}  // namespace vexo
