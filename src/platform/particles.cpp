/*
 * Simulates short-lived particles for explosions and sparks in a pool of fixed size. emit builds
 * an effect from copies of a base particle carrying its place, colour and layer; step then moves
 * the particles and removes the spent ones. Random values come from the one generator state, so
 * the same calls in the same order repeat the same effects, and an extra or reordered draw changes
 * those after it.
 */
#include "platform/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/colour.hpp"

namespace vexo {

namespace {
// Must not be zero, or the generator would give zero for ever.
constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr float kTau = 6.2831853f;

// 1 for a small effect, 1.8 medium, 3 large.
float size_factor(double size) {
  // Sizes 0, 1 and 2 give the three factors above; anything from 3 up is held at 1 + 1.8 + 1.8 =
  // 4.6.
  const double s = std::clamp(size, 0.0, 3.0);
  return static_cast<float>(1 + 0.6 * s + 0.2 * s * s);
}

// The colour moved a fraction t towards white.
int lighten(int colour, float t) {
  int out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Channels are blended one by one: 100 with t = 0.5 becomes 177.5, rounded to 178. t must stay
    // within 0..1, or a channel would spill into its neighbour.
    const int c = (colour >> shift) & 255;
    out |= static_cast<int>(std::lround(c + (255 - c) * t)) << shift;
  }
  return out;
}
}  // namespace

// Reserving the whole pool here means that add, which stops at kCapacity, never makes the vector
// reallocate.
ParticleSystem::ParticleSystem() : state_(kSeed) { particles_.reserve(kCapacity); }

void ParticleSystem::clear() {
  particles_.clear();
  state_ = kSeed;
}

float ParticleSystem::uniform(float lo, float hi) {
  // xorshift64*: cheap, and the same sequence on every platform.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
  // The top 24 bits fit a float exactly. At half their range, 2^23, uniform(2, 6) gives 4.
  return lo + (hi - lo) * static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::add(const Particle& p) {
  if (particles_.size() < kCapacity) particles_.push_back(p);
}

void ParticleSystem::emit(EffectKind kind, double size, double x, double y, int colour, bool above) {
  colour &= 0xFFFFFF;
  const float k = size_factor(size);
  Particle base;
  base.x = static_cast<float>(x);
  base.y = static_cast<float>(y);
  base.colour = colour;
  base.above = above;

  if (kind == EffectKind::explosion) {
    // A bright flash, a shower of embers and a few slow smoke puffs.
    Particle flash = base;
    flash.size = 10 * k;
    flash.grow = 1.6f * k;
    flash.life = flash.max_life = 10;
    flash.colour = lighten(colour, 0.6f);
    flash.glow = true;
    add(flash);
    // At k = 3 this makes 30 embers, and with the flash and 9 puffs 40 particles, so a full pool
    // holds about a hundred such explosions.
    const int embers = static_cast<int>(10 * k);
    for (int i = 0; i < embers; ++i) {
      Particle p = base;
      const float a = uniform(0, kTau), v = uniform(1.0f, 3.5f) * std::sqrt(k);
      p.vx = v * std::cos(a);
      p.vy = v * std::sin(a);
      p.drag = 0.93f;
      p.gravity = 0.04f;
      p.size = uniform(2.5f, 5.0f) * std::sqrt(k);
      p.grow = -0.08f;
      p.life = p.max_life = static_cast<int>(uniform(18, 34) * std::sqrt(k));
      p.colour = i % 3 == 0 ? lighten(colour, 0.5f) : colour;
      p.glow = i % 3 == 0;
      add(p);
    }
    const int puffs = static_cast<int>(3 * k);
    for (int i = 0; i < puffs; ++i) {
      Particle p = base;
      const float a = uniform(0, kTau), v = uniform(0.3f, 1.0f) * k;
      p.vx = v * std::cos(a);
      // Gravity adds to vy, so down is positive and the -0.2 makes smoke drift upwards.
      p.vy = v * std::sin(a) - 0.2f;
      p.drag = 0.95f;
      p.size = uniform(5, 8) * k;
      p.grow = 0.25f * k;
      p.life = p.max_life = static_cast<int>(uniform(26, 40));
      add(p);
    }
  } else {
    // Quick streaks that fall a little, around a small hot core.
    Particle core = base;
    core.size = 4 * k;
    core.grow = 0.5f;
    core.life = core.max_life = 6;
    core.colour = lighten(colour, 0.7f);
    core.glow = true;
    add(core);
    const int streaks = static_cast<int>(7 * k);
    for (int i = 0; i < streaks; ++i) {
      Particle p = base;
      const float a = uniform(0, kTau), v = uniform(2.0f, 5.0f) * std::sqrt(k);
      p.vx = v * std::cos(a);
      p.vy = v * std::sin(a);
      p.drag = 0.9f;
      p.gravity = 0.12f;
      p.size = uniform(1.2f, 2.2f);
      p.streak = 2.5f;
      p.life = p.max_life = static_cast<int>(uniform(10, 22));
      p.colour = i % 2 ? colour : lighten(colour, 0.8f);
      p.glow = true;
      add(p);
    }
    if (colour != kWhite) {
      Particle glint = base;
      glint.size = 2;
      glint.life = glint.max_life = 3;
      glint.colour = kWhite;
      glint.glow = true;
      add(glint);
    }
  }
}

void ParticleSystem::step() {
  std::size_t out = 0;
  for (Particle& p : particles_) {
    // Life drops before the test: a particle emitted with life 6 survives five steps and goes on
    // the sixth.
    if (--p.life <= 0) continue;
    p.vx *= p.drag;
    // Drag and gravity together limit the fall: a streak with 0.9 and 0.12 settles towards 0.12 /
    // 0.1 = 1.2 pixels a frame.
    p.vy = p.vy * p.drag + p.gravity;
    p.x += p.vx;
    p.y += p.vy;
    p.size = std::max(0.5f, p.size + p.grow);
    // Packs survivors to the front in their old order; out never passes the particle being read,
    // so none is overwritten unread.
    particles_[out++] = p;
  }
  particles_.resize(out);
}

}  // namespace vexo
