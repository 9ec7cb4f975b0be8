#include "base/random.h"

#include <chrono>

namespace lf {

void Random::Seed(uint32_t seed) {
  std::lock_guard lock(mutex_);
  state_ = 0x9E3779B97F4A7C15ull ^ seed;
}

void Random::SeedFromClock() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  Seed(static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32));
}

// splitmix64: small, fast and good enough for picking pictures and effects.
uint64_t Random::NextRaw() {
  std::lock_guard lock(mutex_);
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int32_t Random::Next(int32_t n) {
  if (n <= 0) return 0;
  // Multiply-shift keeps the bias below 2^-32 for any 31-bit range.
  return static_cast<int32_t>(((NextRaw() >> 32) * static_cast<uint64_t>(n)) >> 32);
}

double Random::NextDouble() { return static_cast<double>(NextRaw() >> 11) * 0x1.0p-53; }

Random& ProcessRandom() {
  static Random random;
  return random;
}

}  // namespace lf
