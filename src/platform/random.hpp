#pragma once
// The game's one seeded random generator (xoshiro256**, the same sequence on every platform).
// It keeps its seed: every room entry starts the sequence afresh from it (restart()), so a room
// plays the same from its start whatever was played before it.
#include <cstdint>

namespace vexo {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  // A new seed, and the sequence from its start.
  void reseed(std::uint64_t seed);
  // The sequence from the start of the seed again.
  void restart() { reseed(seed_); }
  std::uint64_t seed() const { return seed_; }
  std::uint64_t next();
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Uniform from 0 up to but not including n.
  double below(double n) { return unit() * n; }
  // Whole number uniform in 0..n-1 (0 when n <= 0).
  std::int64_t below_int(std::int64_t n);
  // Uniform in [a, b).
  double range(double a, double b) { return a + unit() * (b - a); }

 private:
  std::uint64_t seed_ = 1;
  std::uint64_t s_[4];
};

}  // namespace vexo
