#pragma once
// The yardstick of the pixel and transition benchmarks: one cold frame copy,
// a memcpy of a 1920 × 1080 × 4 frame between buffers that no cache holds.
//
// A copy of one buffer pair timed over and over stays partly in the cache and
// its time swings with the machine's load far more than the work measured
// against it, so ratios to it drifted several-fold between a quiet and a
// loaded machine. The cold copy goes round buffer pairs that together are
// larger than the last-level cache, so each copy reads and writes memory the
// way a frame of a transition does. It is timed after every iteration, so an
// iteration and its yardstick still see the same load.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <time.h>
#include <vector>

#include "gfx/color.h"

namespace lf::bench {

// Processor time of this process: wall time would count the waits for
// other jobs on a shared machine.
inline double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Processor time of the calling thread alone: other threads of the process
// still winding down after an iteration do not count in its yardstick.
inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class ColdFrameCopy {
 public:
  static constexpr size_t kPixels = size_t{1920} * 1080;

  static ColdFrameCopy& Instance() {
    static ColdFrameCopy copy;
    return copy;
  }

  // Processor seconds of one copy.
  double TimedCopy() {
    Pair& p = pairs_[next_];
    next_ = (next_ + 1) % pairs_.size();
    const double t0 = ThreadCpuSeconds();
    std::memcpy(p.to.data(), p.from.data(), kPixels * sizeof(Color32));
    benchmark::DoNotOptimize(p.to.data());
    benchmark::ClobberMemory();
    return ThreadCpuSeconds() - t0;
  }

  // The mean of `copies` copies in a row: one alone is a noisy yardstick
  // for an iteration that runs once or twice.
  double MeanTimedCopy(int copies) {
    double seconds = 0;
    for (int i = 0; i < copies; ++i) seconds += TimedCopy();
    return seconds / copies;
  }

  size_t rotation_bytes() const { return pairs_.size() * 2 * kPixels * sizeof(Color32); }

 private:
  struct Pair {
    std::vector<Color32> from, to;
  };

  ColdFrameCopy() {
    // Virtual machines may report the host's whole cache (hundreds of MiB
    // over several dies) where one core sees a fraction: twice the reported
    // size, within bounds that stay cold on any die and cheap to allocate.
    constexpr size_t kMiB = size_t{1} << 20;
    const long reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
    const size_t llc = reported > 0 ? static_cast<size_t>(reported) : 32 * kMiB;
    const size_t rotation = std::clamp(2 * llc, 128 * kMiB, 512 * kMiB);
    const size_t pair_bytes = 2 * kPixels * sizeof(Color32);
    pairs_.resize(std::max<size_t>(2, rotation / pair_bytes));
    // Every page is touched now, not in the first timed copies.
    for (Pair& p : pairs_) {
      p.from.assign(kPixels, 0xFF102030u);
      p.to.assign(kPixels, 0);
    }
  }

  std::vector<Pair> pairs_;
  size_t next_ = 0;
};

inline double TimedColdCopy() { return ColdFrameCopy::Instance().TimedCopy(); }

// Runs the loop, reporting `ms` (mean processor time of `body`),
// `cold_copies` (that over the mean cold copy) and `cold_copy_ms`. Returns
// the mean time of one iteration in seconds.
template <typename F>
double RunAgainstColdCopy(benchmark::State& state, F&& body) {
  double body_seconds = 0, copy_seconds = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    body();
    benchmark::ClobberMemory();
    body_seconds += CpuSeconds() - t0;
    state.PauseTiming();
    copy_seconds += TimedColdCopy();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms"] = body_seconds * 1e3 / n;
  state.counters["cold_copies"] = body_seconds / copy_seconds;
  state.counters["cold_copy_ms"] = copy_seconds * 1e3 / n;
  return body_seconds / n;
}

}  // namespace lf::bench
