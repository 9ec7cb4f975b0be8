#pragma once
// The yardstick of the pixel benchmarks: one frame copy (memcpy of a
// 1920 × 1080 × 4 frame), made after every timed iteration so that the
// iteration and its yardstick see the same load on a shared machine.

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "gfx/color.h"

namespace lf::bench {

// Processor time of this process: wall time would count the waits for
// other jobs on a shared machine.
inline double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

inline double TimedFrameCopy() {
  constexpr size_t kPixels = size_t{1920} * 1080;
  static std::vector<Color32> from(kPixels, 0xFF102030u), to(kPixels);
  const double t0 = CpuSeconds();
  std::memcpy(to.data(), from.data(), from.size() * sizeof(Color32));
  benchmark::DoNotOptimize(to.data());
  benchmark::ClobberMemory();
  return CpuSeconds() - t0;
}

// Runs the loop, reporting `frame_copies` (mean processor time of `body`
// over that of a frame copy) and `frame_copy_ms`. Returns the mean time of
// one iteration in seconds.
template <typename F>
double RunAgainstFrameCopy(benchmark::State& state, F&& body) {
  double body_seconds = 0, copy_seconds = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    body();
    benchmark::ClobberMemory();
    body_seconds += CpuSeconds() - t0;
    state.PauseTiming();
    copy_seconds += TimedFrameCopy();
    state.ResumeTiming();
  }
  state.counters["frame_copies"] = body_seconds / copy_seconds;
  state.counters["frame_copy_ms"] = copy_seconds * 1e3 / static_cast<double>(state.iterations());
  return body_seconds / static_cast<double>(state.iterations());
}

}  // namespace lf::bench
