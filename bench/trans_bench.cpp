// The work of one transition frame at 1920 x 1080 with 480 steps (the speed
// table's count for that width at the default speed), per effect of the
// catalogue, beside the cost of copying one whole frame in the same run.
// Pacing is off (a fake clock that never waits) and presents are copied
// into memory on the worker's thread, so what is measured is composition
// and presents. Goal: no effect's frame costs more than 2 frame copies.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gfx/bitmap32.h"
#include "platform/clock.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "platform/random.h"
#include "trans/catalogue.h"
#include "trans/engine.h"

namespace lf {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kSteps = 480;

Bitmap32 Picture(Color32 base) {
  Bitmap32 b(kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    Color32* row = b.row(y);
    for (int32_t x = 0; x < kWidth; ++x) row[x] = base ^ static_cast<Color32>((x * 3) ^ (y << 8));
  }
  return b;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One whole-frame copy: the unit of the ratios below. Measured beside every
// iteration, so that a machine whose load changes during the run still
// compares like with like.
class FrameCopyTimer {
 public:
  FrameCopyTimer() : src_(Picture(0xFF102030u)), dst_(kWidth, kHeight) { Copy(); }
  double Measure() {
    constexpr int kCopies = 8;
    const auto t0 = Clock::now();
    for (int i = 0; i < kCopies; ++i) Copy();
    const double seconds = Seconds(Clock::now() - t0) / kCopies;
    total_ += seconds;
    ++count_;
    return seconds;
  }
  double mean() const { return count_ ? total_ / count_ : 0; }

 private:
  void Copy() {
    dst_.CopyRect(src_, src_.bounds(), 0, 0);
    benchmark::DoNotOptimize(dst_.bits());
    benchmark::ClobberMemory();
  }
  Bitmap32 src_, dst_;
  double total_ = 0;
  int count_ = 0;
};

// Frame cost in frame copies per effect, for the closing summary.
struct Summary {
  std::map<int32_t, double> copies;
  double copy_ms = 0;
  ~Summary() {
    std::vector<std::pair<double, int32_t>> worst;
    for (const auto& [effect, c] : copies) worst.emplace_back(c, effect);
    std::sort(worst.rbegin(), worst.rend());
    if (worst.empty()) return;
    std::printf("\nframe copy: %.3f ms (last measured); worst effects per frame, in frame copies:\n",
                copy_ms);
    for (size_t i = 0; i < std::min<size_t>(5, worst.size()); ++i) {
      std::printf("  %3d %-36s %.2f\n", worst[i].second,
                  std::string(EffectByNumber(worst[i].second).name).c_str(), worst[i].first);
    }
  }
};
Summary g_summary;

void BM_FrameCopy(benchmark::State& state) {
  const Bitmap32 src = Picture(0xFF102030u);
  Bitmap32 dst(kWidth, kHeight);
  for (auto _ : state) {
    dst.CopyRect(src, src.bounds(), 0, 0);
    benchmark::DoNotOptimize(dst.bits());
    benchmark::ClobberMemory();
  }
}

void BM_Effect(benchmark::State& state, int32_t effect) {
  const Bitmap32 new_picture = Picture(0xFF405060u);
  const Bitmap32 old_picture = Picture(0xFF908070u);
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock;
  Random random(1);
  HeadlessTarget target(kWidth, kHeight);
  int64_t frames = 0;
  target.SetFrameHook([&](const PresentInfo& info, const Bitmap32&) {
    if (info.kind == PresentKind::kEffect) ++frames;
  });
  TransitionEngine engine(gui, clock, random);
  FrameCopyTimer copy;
  double seconds = 0;
  int64_t total_frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    target.picture() = old_picture;
    frames = 0;
    bool done = false;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    engine.StartTransition(target, new_picture, effect, 0, kSteps, true,
                           [&](const TTransThread&) { done = true; });
    gui.PumpUntil([&] { return done; });
    target.FinishFrames();
    seconds += Seconds(Clock::now() - t0);
    total_frames += frames;
    state.PauseTiming();
    copy.Measure();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(EffectByNumber(effect).name));
  state.counters["frames"] = static_cast<double>(frames);
  if (total_frames == 0) return;  // not animated yet
  const double per_frame = seconds / static_cast<double>(total_frames);
  const double copies = per_frame / copy.mean();
  state.counters["ms_per_frame"] = per_frame * 1e3;
  state.counters["copy_ms"] = copy.mean() * 1e3;
  state.counters["copies"] = copies;
  g_summary.copies[effect] = copies;
  g_summary.copy_ms = copy.mean() * 1e3;
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("BM_TransFrameCopy/1920x1080", BM_FrameCopy);
  for (const EffectEntry& e : EffectCatalogue()) {
    benchmark::RegisterBenchmark(("BM_Effect/" + std::to_string(e.number)).c_str(), BM_Effect,
                                 e.number)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
}  // namespace lf
