/*
 * Turns short lists of voices into mono samples and packs samples into a WAV image. Synthesis adds
 * a recipe's voices one after another into a shared buffer of doubles that grows as needed, then
 * scales the whole buffer so its loudest sample meets the recipe's peak. Voice levels therefore
 * count only relative to each other. The recipes are constant tables, so the spans and pointers
 * handed out stay valid for the whole run.
 */
#include "platform/sound_recipes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo {

namespace {

// A soft, low double blip: the click was refused. Triangles with a sub-octave sine, the second
// blip lower, both rounded off by a low-pass.
constexpr Voice kNo[] = {
    {.start = 0.00, .length = 0.09, .wave = Wave::triangle, .freq = 233, .freq_end = 208,
     .attack = 0.004, .decay = 0.05, .level = 1.0, .lowpass = 1800},
    {.start = 0.00, .length = 0.09, .wave = Wave::sine, .freq = 116.5, .freq_end = 104,
     .attack = 0.004, .decay = 0.05, .level = 0.45},
    {.start = 0.13, .length = 0.11, .wave = Wave::triangle, .freq = 196, .freq_end = 175,
     .attack = 0.004, .decay = 0.06, .level = 1.0, .lowpass = 1500},
    {.start = 0.13, .length = 0.11, .wave = Wave::sine, .freq = 98, .freq_end = 87.5,
     .attack = 0.004, .decay = 0.06, .level = 0.45},
};

// A bright, bubbly pop that spreads: a white brick dissolves. A rising pop, a puff of noise and
// three smaller bubbles climbing after it.
constexpr Voice kSpread[] = {
    {.start = 0.00, .length = 0.09, .wave = Wave::sine, .freq = 520, .freq_end = 1560,
     .attack = 0.002, .decay = 0.035, .level = 1.0},
    {.start = 0.00, .length = 0.06, .wave = Wave::noise, .attack = 0.001, .decay = 0.015,
     .level = 0.25, .noise = 1, .lowpass = 3000},
    {.start = 0.04, .length = 0.07, .wave = Wave::sine, .freq = 900, .freq_end = 1500,
     .attack = 0.002, .decay = 0.025, .level = 0.6},
    {.start = 0.08, .length = 0.07, .wave = Wave::sine, .freq = 1200, .freq_end = 2000,
     .attack = 0.002, .decay = 0.025, .level = 0.5},
    {.start = 0.12, .length = 0.08, .wave = Wave::triangle, .freq = 1600, .freq_end = 2600,
     .attack = 0.002, .decay = 0.025, .level = 0.35, .lowpass = 6000},
};

// A bubble plop: a short sine swept upward, a small echo of it and a soft click.
constexpr Voice kPlop[] = {
    {.start = 0.000, .length = 0.085, .wave = Wave::sine, .freq = 180, .freq_end = 720,
     .attack = 0.002, .decay = 0.04, .level = 1.0},
    {.start = 0.020, .length = 0.050, .wave = Wave::sine, .freq = 700, .freq_end = 900,
     .attack = 0.002, .decay = 0.02, .level = 0.3},
    {.start = 0.000, .length = 0.012, .wave = Wave::noise, .attack = 0.0005, .decay = 0.004,
     .level = 0.15, .noise = 1, .lowpass = 1200},
};

constexpr SoundRecipe kRecipes[] = {
    {"snd_e_no", kNo, 0.45},
    {"snd_amoba_spread", kSpread, 0.5},
    {"snd_plop", kPlop, 0.55},
};

// Short fade at each voice's end so a cut-off tail does not click.
constexpr double kFadeOut = 0.008;

// A 32-bit xorshift generator. The state must not start at zero, because the shifts would keep it
// there and the output would stay at -1. Dividing by half the largest state maps 0 to -1 and
// 4294967295 to 1.
struct Noise {
  std::uint32_t state;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483647.5 - 1.0;
  }
};

// Each shape stays within -1..1; dividing by tanh(4) brings the rounded square back up to that
// range. The triangle starts at -1 and reaches 1 at phase 0.5. Noise gives 0 because add_voice
// takes such a voice wholly from its generator.
double wave_at(Wave w, double phase) {  // phase in cycles, 0..1
  switch (w) {
    case Wave::sine: return std::sin(2 * std::numbers::pi * phase);
    case Wave::triangle: return 1 - 4 * std::abs(phase - 0.5);
    // A rounded square: fewer harsh high partials than a hard one.
    case Wave::square: return std::tanh(4 * std::sin(2 * std::numbers::pi * phase)) / std::tanh(4.0);
    case Wave::noise: return 0;
  }
  return 0;
}

void add_voice(const Voice& v, int rate, std::uint32_t seed, std::vector<double>& mix) {
  // Times are cut to whole samples: 0.085 s at 44100 Hz is 3748.5, so 3748 samples.
  const auto first = static_cast<std::size_t>(v.start * rate);
  const auto count = static_cast<std::size_t>(v.length * rate);
  // Only grows the buffer, so a voice that ends early leaves the tail of a longer one in place.
  if (mix.size() < first + count) mix.resize(first + count, 0.0);
  const double noise_share = v.wave == Wave::noise ? 1.0 : std::clamp(v.noise, 0.0, 1.0);
  // A sweep needs two positive frequencies; otherwise the pitch stays at freq. From 520 to 1560 Hz
  // the ratio is 3, and halfway through the voice the pitch is 520 * sqrt(3), about 901 Hz.
  const double ratio = v.freq > 0 && v.freq_end > 0 ? v.freq_end / v.freq : 1.0;
  // An alpha of 1 makes the filter pass its input unchanged. A corner of 1800 Hz at 44100 Hz gives
  // about 0.23, so each sample moves the output 23% of the way to the input.
  const double alpha = v.lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * v.lowpass / rate) : 1.0;
  // At most a quarter of the voice: one of 0.012 s fades over 0.003 s instead of 0.008.
  const double fade = std::min(kFadeOut, v.length / 4);
  Noise noise{seed};
  double phase = 0, filtered = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = double(i) / rate;
    double s = (1 - noise_share) * wave_at(v.wave, phase) + noise_share * noise.next();
    filtered += alpha * (s - filtered);
    // With an attack of 0 the first branch is not taken, so nothing divides by zero; the floor on
    // decay guards the other division.
    double env = t < v.attack ? t / v.attack : std::exp(-(t - v.attack) / std::max(v.decay, 1e-4));
    const double left = v.length - t;
    // Half a cosine: factor 1 when the fade begins, 0.5 in its middle, falling towards 0 at the
    // end.
    if (left < fade) env *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / fade);
    mix[first + i] += v.level * env * filtered;
    // The phase is summed sample by sample, so a changing pitch bends the wave without jumps.
    // Dropping the whole cycles keeps it in 0..1, which the triangle formula relies on.
    phase += v.freq * std::pow(ratio, t / v.length) / rate;
    phase -= std::floor(phase);
  }
}

// Low byte first, the order WAV files use, whatever the machine's own order is.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

}  // namespace

std::span<const SoundRecipe> sound_recipes() { return kRecipes; }

const SoundRecipe* find_sound_recipe(std::string_view name) {
  for (const auto& r : kRecipes)
    if (r.name == name) return &r;
  return nullptr;
}

std::vector<float> synthesize(const SoundRecipe& recipe, int sample_rate) {
  std::vector<double> mix;
  std::uint32_t seed = 0x9E3779B9u;
  // The seed advances before each voice, so noisy voices in one sound do not repeat the same
  // noise.
  for (const auto& v : recipe.voices) add_voice(v, sample_rate, seed += 0x6D2B79F5u, mix);
  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // Silence or a recipe without voices gets gain 0 instead of a division by zero. A mix that peaks
  // at 1.8 with a recipe peak of 0.45 is scaled by 0.25.
  const double gain = peak > 0 ? std::min(recipe.peak, 1.0) / peak : 0.0;
  std::vector<float> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
  return out;
}

std::vector<std::uint8_t> wav_file(const std::vector<float>& samples, int sample_rate) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  for (char c : std::string_view("RIFF")) out.push_back(c);
  // The RIFF size leaves out its own 8 leading bytes: the 44-byte header counts as 36.
  put_u32(out, 36 + data_bytes);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(c);
  put_u32(out, 16);                                     // fmt chunk size
  put_u16(out, 1);                                      // PCM
  put_u16(out, 1);                                      // mono
  put_u32(out, static_cast<std::uint32_t>(sample_rate));
  put_u32(out, static_cast<std::uint32_t>(sample_rate) * 2);  // bytes per second
  put_u16(out, 2);                                      // bytes per frame
  put_u16(out, 16);                                     // bits per sample
  for (char c : std::string_view("data")) out.push_back(c);
  put_u32(out, data_bytes);
  for (float s : samples) {
    // Scaling by 32767 on both sides keeps 1 within 16 bits and makes -1 come out as -32767. The
    // casts keep the two's complement bits, so -1 is written as 0xFFFF.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

}  // namespace vexo
