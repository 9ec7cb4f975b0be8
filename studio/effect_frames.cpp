#include "studio/effect_frames.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "base/clock.h"
#include "base/random.h"
#include "gfx/bitmap32.h"
#include "platform/headless/headless_gui_thread.h"
#include "present/present_target.h"
#include "trans/engine.h"

namespace lf::studio {

namespace {

// Counts the runs of effect presents with one frame number; takes composed
// frames without making them, so that counting costs little of the pixels.
class CountingTarget final : public PresentTarget {
 public:
  void Capture(Bitmap32&) override {}
  void Present(const Bitmap32&, const PresentInfo& info) override { Count(info); }
  bool ShowComposedFrame(const FrameRecipe&, const PresentInfo& info) override {
    Count(info);
    return true;
  }
  int64_t frames() const { return frames_; }

 private:
  void Count(const PresentInfo& info) {
    if (info.kind != PresentKind::kEffect) {
      open_ = false;
      return;
    }
    if (!open_ || info.frame != frame_) ++frames_;
    open_ = true;
    frame_ = info.frame;
  }
  bool open_ = false;
  uint32_t frame_ = 0;
  int64_t frames_ = 0;
};

using Key = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // effect, width, height, steps

std::mutex& CountsMutex() {
  static std::mutex m;
  return m;
}

std::map<Key, int64_t>& Counts() {
  static std::map<Key, int64_t> counts;
  return counts;
}

}  // namespace

int64_t CountEffectFrames(int32_t effect, int32_t width, int32_t height, int32_t steps) {
  const std::atomic<bool> never{false};
  return *CountEffectFrames(effect, width, height, steps, never);
}

std::optional<int64_t> CountEffectFrames(int32_t effect, int32_t width, int32_t height, int32_t steps,
                                         const std::atomic<bool>& stop) {
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock(1);  // as `render` plays it: the same start, the same seed
  Random random(1);
  CountingTarget target;
  bool ended = false;
  {
    TransitionEngine engine(gui, clock, random);
    engine.StartTransition(target, Bitmap32(width, height), effect, 0, steps, true,
                           [&](const TTransThread&) { ended = true; });
    // The effect's thread hands every frame over, so the stop is seen within a frame.
    gui.PumpUntil([&] {
      if (stop.load()) engine.RequestStop();
      return ended;
    });
  }
  if (stop.load()) return std::nullopt;
  return target.frames();
}

double MeanEffectFrames(const std::vector<int32_t>& effects, int32_t width, int32_t height, int32_t steps) {
  if (effects.empty()) return 0;
  // The ones not counted yet, counted on the machine's cores.
  std::vector<int32_t> missing;
  {
    std::lock_guard lock(CountsMutex());
    for (const int32_t e : effects) {
      if (!Counts().count({e, width, height, steps})) missing.push_back(e);
    }
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  if (!missing.empty()) {
    std::vector<int64_t> found(missing.size());
    // At most 4: each holds the screen's pictures.
    const size_t workers = std::min<size_t>({missing.size(), std::max(1u, std::thread::hardware_concurrency()), 4});
    std::vector<std::exception_ptr> failed(workers);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        try {
          for (size_t i = w; i < missing.size(); i += workers)
            found[i] = CountEffectFrames(missing[i], width, height, steps);
        } catch (...) {
          failed[w] = std::current_exception();  // handed to the caller below
        }
      });
    }
    for (auto& t : threads) t.join();
    for (const auto& f : failed) {
      if (f) std::rethrow_exception(f);
    }
    std::lock_guard lock(CountsMutex());
    for (size_t i = 0; i < missing.size(); ++i) Counts()[{missing[i], width, height, steps}] = found[i];
  }
  std::lock_guard lock(CountsMutex());
  double sum = 0;
  for (const int32_t e : effects) sum += static_cast<double>(Counts()[{e, width, height, steps}]);
  return sum / static_cast<double>(effects.size());
}

}  // namespace lf::studio
