#pragma once
// The process-wide pseudo-random generator behind Random(n).
//
// One generator serves the whole run; it is seeded from the clock at the
// start of a run and again by every transition start. Tests seed it, or pass
// their own generator, to replay a run.

#include <cstdint>
#include <mutex>

namespace lf {

class Random {
 public:
  explicit Random(uint32_t seed = 1) { Seed(seed); }

  void Seed(uint32_t seed);
  // Seeds from the current time.
  void SeedFromClock();
  // A uniform integer 0..n-1; 0 when n <= 0.
  int32_t Next(int32_t n);
  // A uniform double in [0, 1).
  double NextDouble();

 private:
  uint64_t NextRaw();

  std::mutex mutex_;
  uint64_t state_ = 0;
};

// The generator shared by the whole process.
Random& ProcessRandom();

}  // namespace lf
