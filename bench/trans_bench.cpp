// The work of one transition frame at 1920 x 1080 with 480 steps (the speed
// table's count for that width at the default speed), per effect of the
// catalogue, beside the cost of copying one whole frame in the same run.
// Pacing is off (a fake clock that never waits) and presents are copied
// into memory on the worker's thread, so what is measured is composition
// and presents, in processor time ("copies"; wall time beside it). Goals: no frame of effects 1-64 costs more than 2 frame
// copies, none of 65-116 more than 3, and a crossfade frame at most 2.5.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// The process's processor time. The presents run inline on the worker and
// the GUI thread sleeps while it waits, so this is the worker's work; on a
// shared machine the waits for other jobs count neither in an effect nor in
// its frame copy, which wall time would add to both unevenly.
double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One whole-frame copy: the unit of the ratios below. Measured beside every
// iteration, so that a machine whose load changes during the run still
// compares like with like; in processor time (the figure the goals are
// checked on) and in wall time.
class FrameCopyTimer {
 public:
  FrameCopyTimer() : src_(Picture(0xFF102030u)), dst_(kWidth, kHeight) { Copy(); }
  void Measure() {
    constexpr int kCopies = 8;
    const auto t0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    for (int i = 0; i < kCopies; ++i) Copy();
    cpu_ += (ProcessCpuSeconds() - c0) / kCopies;
    wall_ += Seconds(Clock::now() - t0) / kCopies;
    ++count_;
  }
  double cpu_mean() const { return count_ ? cpu_ / count_ : 0; }
  double wall_mean() const { return count_ ? wall_ / count_ : 0; }

 private:
  void Copy() {
    dst_.CopyRect(src_, src_.bounds(), 0, 0);
    benchmark::DoNotOptimize(dst_.bits());
    benchmark::ClobberMemory();
  }
  Bitmap32 src_, dst_;
  double cpu_ = 0, wall_ = 0;
  int count_ = 0;
};

// Frame cost in frame copies per effect, for the closing summary: the worst
// five of each range of effects beside that range's goal.
struct Summary {
  struct Range {
    int32_t first, last;
    double goal;  // frame copies a frame may cost at most
  };
  static constexpr Range kRanges[] = {{1, 64, 2.0}, {65, 116, 3.0}};
  static constexpr int32_t kCrossfade = 115;
  static constexpr double kCrossfadeGoal = 2.5;

  std::map<int32_t, double> copies;
  double copy_ms = 0;
  ~Summary() {
    if (copies.empty()) return;
    std::printf("\nframe copy: %.3f ms (last measured); worst effects per frame, in frame copies:\n",
                copy_ms);
    for (const Range& range : kRanges) {
      std::vector<std::pair<double, int32_t>> worst;
      for (const auto& [effect, c] : copies) {
        if (effect >= range.first && effect <= range.last) worst.emplace_back(c, effect);
      }
      if (worst.empty()) continue;
      std::sort(worst.rbegin(), worst.rend());
      std::printf(" effects %d-%d (goal: at most %.1f) %s\n", range.first, range.last, range.goal,
                  worst.front().first <= range.goal ? "holds" : "MISSED");
      for (size_t i = 0; i < std::min<size_t>(5, worst.size()); ++i) {
        std::printf("  %3d %-36s %.2f\n", worst[i].second,
                    std::string(EffectByNumber(worst[i].second).name).c_str(), worst[i].first);
      }
    }
    if (const auto it = copies.find(kCrossfade); it != copies.end()) {
      std::printf(" crossfade frame: %.2f (goal: at most %.1f) %s\n", it->second, kCrossfadeGoal,
                  it->second <= kCrossfadeGoal ? "holds" : "MISSED");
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
  double seconds = 0, cpu_seconds = 0;
  int64_t total_frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    target.picture() = old_picture;
    frames = 0;
    bool done = false;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    engine.StartTransition(target, new_picture, effect, 0, kSteps, true,
                           [&](const TTransThread&) { done = true; });
    gui.PumpUntil([&] { return done; });
    target.FinishFrames();
    cpu_seconds += ProcessCpuSeconds() - c0;
    seconds += Seconds(Clock::now() - t0);
    total_frames += frames;
    state.PauseTiming();
    copy.Measure();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(EffectByNumber(effect).name));
  state.counters["frames"] = static_cast<double>(frames);
  if (total_frames == 0) return;  // not animated yet
  const auto n = static_cast<double>(total_frames);
  const double copies = cpu_seconds / n / copy.cpu_mean();
  state.counters["ms_per_frame"] = cpu_seconds / n * 1e3;
  state.counters["copy_ms"] = copy.cpu_mean() * 1e3;
  state.counters["copies"] = copies;
  state.counters["wall_copies"] = seconds / n / copy.wall_mean();
  g_summary.copies[effect] = copies;
  g_summary.copy_ms = copy.cpu_mean() * 1e3;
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

// ---- Crossfade blend beside pixman ------------------------------------------
// One "Crossfade" frame's blend at 1920 x 1080 (master alpha 128): ours in
// one pass over the two pictures with each row kernel this processor runs
// (the effect uses the last) and with gfx's general Mix, beside pixman
// compositing the same weighted mix: the old picture copied into the frame
// (SRC), then the new one over it (OVER) through a solid mask of the master
// alpha; pixman's OVER alone, onto a frame that already holds the old
// picture, is timed too. Every iteration runs them all, each timed in thread
// CPU time, and a frame copy; counters are milliseconds and frame copies.

#include <pixman.h>

#include <cstring>
#include <ctime>
#include <functional>

#include "gfx/blend.h"
#include "trans/fade_rows.h"

namespace lf {
namespace {

double ThreadCpuSeconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#else
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

pixman_image_t* PixmanImage(const Bitmap32& b) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, b.width(), b.height(),
                                  const_cast<Color32*>(b.bits()),
                                  static_cast<int>(b.stride() * sizeof(Color32)));
}

class PixmanCrossfade {
 public:
  PixmanCrossfade(const Bitmap32& old_picture, const Bitmap32& new_picture, Bitmap32& frame,
                  uint8_t master)
      : old_(PixmanImage(old_picture)), new_(PixmanImage(new_picture)), frame_(PixmanImage(frame)) {
    const pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>(master * 257)};
    mask_ = pixman_image_create_solid_fill(&alpha);
  }
  ~PixmanCrossfade() {
    for (pixman_image_t* image : {old_, new_, frame_, mask_}) pixman_image_unref(image);
  }
  PixmanCrossfade(const PixmanCrossfade&) = delete;
  PixmanCrossfade& operator=(const PixmanCrossfade&) = delete;

  void Copy() { pixman_image_composite32(PIXMAN_OP_SRC, old_, nullptr, frame_, 0, 0, 0, 0, 0, 0, kWidth, kHeight); }
  void Over() { pixman_image_composite32(PIXMAN_OP_OVER, new_, mask_, frame_, 0, 0, 0, 0, 0, 0, kWidth, kHeight); }

 private:
  pixman_image_t* old_;
  pixman_image_t* new_;
  pixman_image_t* frame_;
  pixman_image_t* mask_ = nullptr;
};

// Largest difference of one channel between two frames.
int MaxChannelDifference(const Bitmap32& a, const Bitmap32& b) {
  int worst = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      for (unsigned shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a.row(y)[x] >> shift) & 0xFF) -
                      static_cast<int>((b.row(y)[x] >> shift) & 0xFF);
        worst = std::max(worst, d < 0 ? -d : d);
      }
    }
  }
  return worst;
}

void BM_CrossfadeBlendVsPixman(benchmark::State& state) {
  constexpr uint8_t kMaster = 128;
  const Bitmap32 old_picture = Picture(0xFF908070u);
  const Bitmap32 new_picture = Picture(0xFF405060u);
  Bitmap32 ours(kWidth, kHeight), theirs(kWidth, kHeight);
  PixmanCrossfade peer(old_picture, new_picture, theirs, kMaster);
  const std::vector<Color32> from(old_picture.bits(), old_picture.bits() + size_t{kWidth} * kHeight);
  std::vector<Color32> to(from.size());

  struct Contender {
    std::string name;
    std::function<void()> run;
    double seconds = 0;
  };
  std::vector<Contender> contenders;
  for (const FadeRowKernels& kernel : AvailableFadeRowKernels()) {
    if (std::string(kernel.name) == "plain") continue;
    contenders.push_back({kernel.name, [&, kernel] {
                            for (int32_t y = 0; y < kHeight; ++y) {
                              kernel.crossfade(ours.row(y), old_picture.row(y), new_picture.row(y),
                                               kWidth, kMaster);
                            }
                          }});
  }
  contenders.push_back({"gfx_mix", [&] { Mix(ours, old_picture, new_picture, kMaster); }});
  contenders.push_back({"pixman_frame", [&] {
                          peer.Copy();
                          peer.Over();
                        }});
  contenders.push_back({"pixman_over", [&] { peer.Over(); }});
  contenders.push_back({"copy", [&] { std::memcpy(to.data(), from.data(), from.size() * sizeof(Color32)); }});

  contenders.front().run();
  peer.Copy();
  peer.Over();
  state.counters["max_diff_vs_pixman"] = MaxChannelDifference(ours, theirs);

  for (auto _ : state) {
    for (size_t i = 0; i < contenders.size(); ++i) {
      if (i == 1) state.PauseTiming();  // the iteration's time is the first's
      const double t0 = ThreadCpuSeconds();
      contenders[i].run();
      benchmark::ClobberMemory();
      contenders[i].seconds += ThreadCpuSeconds() - t0;
    }
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  const double copy = contenders.back().seconds;
  for (const Contender& c : contenders) {
    state.counters[c.name + "_ms"] = c.seconds * 1e3 / n;
    if (&c != &contenders.back()) state.counters[c.name + "_copies"] = c.seconds / copy;
  }
}
BENCHMARK(BM_CrossfadeBlendVsPixman)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf

// ---- Zooms and fades in processor time ----------------------------------------
// BM_Effect above for effects 103-116, timed in processor time instead of
// wall time (as the pixel benchmarks are): on a shared machine the waits for
// other jobs then count neither in the effect nor in its frame copy. The
// presents run inline on the worker and the GUI thread sleeps meanwhile, so
// the process's time is the worker's.

namespace lf {
namespace {

void BM_ZoomFadeCpu(benchmark::State& state, int32_t effect) {
  const Bitmap32 new_picture = Picture(0xFF405060u);
  const Bitmap32 old_picture = Picture(0xFF908070u);
  Bitmap32 copy_to(kWidth, kHeight);
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock;
  Random random(1);
  HeadlessTarget target(kWidth, kHeight);
  int64_t frames = 0;
  target.SetFrameHook([&](const PresentInfo& info, const Bitmap32&) {
    if (info.kind == PresentKind::kEffect) ++frames;
  });
  TransitionEngine engine(gui, clock, random);
  double seconds = 0, copy_seconds = 0;
  int64_t total_frames = 0;
  for (auto _ : state) {
    target.picture() = old_picture;
    frames = 0;
    bool done = false;
    const double t0 = ProcessCpuSeconds();
    engine.StartTransition(target, new_picture, effect, 0, kSteps, true,
                           [&](const TTransThread&) { done = true; });
    gui.PumpUntil([&] { return done; });
    target.FinishFrames();
    seconds += ProcessCpuSeconds() - t0;
    total_frames += frames;
    state.PauseTiming();
    for (int i = 0; i < 8; ++i) {
      const double c0 = ProcessCpuSeconds();
      copy_to.CopyRect(new_picture, new_picture.bounds(), 0, 0);
      benchmark::ClobberMemory();
      copy_seconds += (ProcessCpuSeconds() - c0) / 8;
    }
    state.ResumeTiming();
  }
  state.SetLabel(std::string(EffectByNumber(effect).name));
  if (total_frames == 0) return;
  const double per_frame = seconds / static_cast<double>(total_frames);
  const double copy = copy_seconds / static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["ms_per_frame"] = per_frame * 1e3;
  state.counters["copy_ms"] = copy * 1e3;
  state.counters["copies"] = per_frame / copy;
}

const bool kZoomFadeCpuRegistered = [] {
  for (int32_t effect = 103; effect <= 116; ++effect) {
    benchmark::RegisterBenchmark(("BM_ZoomFadeCpu/" + std::to_string(effect)).c_str(),
                                 BM_ZoomFadeCpu, effect)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace lf
