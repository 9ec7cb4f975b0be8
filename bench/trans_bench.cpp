// The work of one transition frame at 1920 x 1080 with 480 steps (the speed
// table's count for that width at the default speed), per effect of the
// catalogue, beside the cost of one cold frame copy (bench/frame_copy.h)
// made after every iteration. Pacing is off (a fake clock that never waits)
// and presents are copied into memory on the worker's thread, so what is
// measured is composition and presents, in processor time: milliseconds per
// frame and that in cold copies (wall time beside it). Goals: no frame of
// effects 1-64 costs more than 2 cold copies, none of 65-116 more than 3,
// and a crossfade frame at most 2.5.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "bench/frame_copy.h"
#include "gfx/bitmap32.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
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

// Processor time of the process: the presents run inline on the worker and
// the GUI thread sleeps while it waits, so this is the worker's work; on a
// shared machine the waits for other jobs count neither in an effect nor in
// its cold copy, which wall time would add to both unevenly.
using bench::CpuSeconds;

// The cold copy in processor time (the figure the goals are checked on) and
// in wall time, averaged over the iterations.
class ColdCopyTimer {
 public:
  static constexpr int kCopies = 8;
  void Measure() {
    const auto t0 = Clock::now();
    cpu_ += bench::ColdFrameCopy::Instance().MeanTimedCopy(kCopies);
    wall_ += Seconds(Clock::now() - t0) / kCopies;
    ++count_;
  }
  double cpu_mean() const { return count_ ? cpu_ / count_ : 0; }
  double wall_mean() const { return count_ ? wall_ / count_ : 0; }

 private:
  double cpu_ = 0, wall_ = 0;
  int count_ = 0;
};

// Frame cost per effect, for the closing summary: the worst five of each
// range of effects, in cold copies and milliseconds, beside that range's goal.
struct Summary {
  struct Range {
    int32_t first, last;
    double goal;  // cold copies a frame may cost at most
  };
  static constexpr Range kRanges[] = {{1, 64, 2.0}, {65, 116, 3.0}};
  static constexpr int32_t kCrossfade = 115;
  static constexpr double kCrossfadeGoal = 2.5;

  struct Cost {
    double copies, ms;
  };
  std::map<int32_t, Cost> costs;
  double copy_ms = 0;
  ~Summary() {
    if (costs.empty()) return;
    std::printf("\ncold frame copy: %.3f ms (last measured); worst effects per frame:\n", copy_ms);
    for (const Range& range : kRanges) {
      std::vector<std::pair<double, int32_t>> worst;
      for (const auto& [effect, c] : costs) {
        if (effect >= range.first && effect <= range.last) worst.emplace_back(c.copies, effect);
      }
      if (worst.empty()) continue;
      std::sort(worst.rbegin(), worst.rend());
      std::printf(" effects %d-%d (goal: at most %.1f cold copies) %s\n", range.first, range.last, range.goal,
                  worst.front().first <= range.goal ? "holds" : "MISSED");
      for (size_t i = 0; i < std::min<size_t>(5, worst.size()); ++i) {
        std::printf("  %3d %-36s %.2f cold copies  %.3f ms\n", worst[i].second,
                    std::string(EffectByNumber(worst[i].second).name).c_str(), worst[i].first,
                    costs.at(worst[i].second).ms);
      }
    }
    if (const auto it = costs.find(kCrossfade); it != costs.end()) {
      std::printf(" crossfade frame: %.2f cold copies, %.3f ms (goal: at most %.1f cold copies) %s\n",
                  it->second.copies, it->second.ms, kCrossfadeGoal,
                  it->second.copies <= kCrossfadeGoal ? "holds" : "MISSED");
    }
  }
};
Summary g_summary;

void BM_ColdFrameCopy(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) seconds += bench::TimedColdCopy();
  state.counters["ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["rotation_MiB"] =
      static_cast<double>(bench::ColdFrameCopy::Instance().rotation_bytes()) / (1 << 20);
}

void BM_Effect(benchmark::State& state, int32_t effect) {
  const Bitmap32 new_picture = Picture(0xFF405060u);
  const Bitmap32 old_picture = Picture(0xFF908070u);
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock;
  Random random(1);
  HeadlessTarget target(kWidth, kHeight);
  target.SetLendsFrames(true);  // as the player's surfaces do
  int64_t frames = 0;
  target.SetFrameHook([&](const PresentInfo& info, const Bitmap32&) {
    if (info.kind == PresentKind::kEffect) ++frames;
  });
  TransitionEngine engine(gui, clock, random);
  ColdCopyTimer copy;
  double seconds = 0, cpu_seconds = 0;
  int64_t total_frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    target.picture() = old_picture;
    frames = 0;
    bool done = false;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    engine.StartTransition(target, new_picture, effect, 0, kSteps, true,
                           [&](const TTransThread&) { done = true; });
    gui.PumpUntil([&] { return done; });
    target.FinishFrames();
    cpu_seconds += CpuSeconds() - c0;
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
  state.counters["cold_copy_ms"] = copy.cpu_mean() * 1e3;
  state.counters["cold_copies"] = copies;
  state.counters["wall_cold_copies"] = seconds / n / copy.wall_mean();
  g_summary.costs[effect] = {copies, cpu_seconds / n * 1e3};
  g_summary.copy_ms = copy.cpu_mean() * 1e3;
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("BM_ColdFrameCopy/1920x1080", BM_ColdFrameCopy)->Unit(benchmark::kMillisecond);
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
// CPU time, and a cold frame copy; counters are milliseconds and cold copies.

#include <pixman.h>

#include <cstring>
#include <ctime>
#include <functional>

#include "gfx/blend.h"
#include "trans/fade_rows.h"

namespace lf {
namespace {

using bench::ThreadCpuSeconds;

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
  contenders.push_back({"cold_copy", [] { bench::TimedColdCopy(); }});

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
    if (&c != &contenders.back()) state.counters[c.name + "_cold_copies"] = c.seconds / copy;
  }
}
BENCHMARK(BM_CrossfadeBlendVsPixman)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf
