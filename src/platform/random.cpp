/*
 * Expands one seed into four state words and steps them to give a repeatable stream, from which
 * bounded whole numbers are drawn.
 */
#include "platform/random.hpp"

namespace vexo {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  seed_ = seed;
  // Each call advances the local seed, so the words differ while seed_ keeps the value restart()
  // needs.
  for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::int64_t Random::below_int(std::int64_t n) {
  if (n <= 0) return 0;
  const auto un = static_cast<std::uint64_t>(n);
  // Rejection keeps the draw uniform.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % un;
  std::uint64_t v;
  // For n = 10 the top six values are redrawn, so every remainder is equally likely.
  do v = next(); while (v >= limit);
  return static_cast<std::int64_t>(v % un);
}

}  // namespace vexo
