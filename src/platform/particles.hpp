#pragma once
// The renderer's particle effects: explosions and sparks in three sizes, above or below the
// entities. Deterministic (its own generator, seeded the same way every run) and fixed in
// memory: a full pool drops new particles rather than growing.
#include <cstdint>
#include <vector>

#include "platform/renderer.hpp"

namespace vexo {

struct Particle {
  float x = 0, y = 0, vx = 0, vy = 0;
  float size = 1, grow = 0;   // radius in pixels, added per frame
  float drag = 1, gravity = 0;
  float streak = 0;           // drawn stretched along the velocity by this many frames of travel
  int life = 0, max_life = 1;  // frames left, frames in all
  int colour = 0;
  bool above = false;
  bool glow = false;          // added light rather than paint
  float alpha() const { return max_life > 0 ? static_cast<float>(life) / max_life : 0; }
};

class ParticleSystem {
 public:
  static constexpr std::size_t kCapacity = 4096;
  ParticleSystem();

  void emit(EffectKind kind, double size, double x, double y, int colour, bool above);
  // Advances every particle by one frame and drops the spent ones.
  void step();
  void clear();

  std::size_t count() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  float uniform(float lo, float hi);
  void add(const Particle& p);

  std::vector<Particle> particles_;
  std::uint64_t state_;
};

}  // namespace vexo
