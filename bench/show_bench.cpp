// The slideshow with camera-sized pictures on a 1920 × 1080 screen.
//
// BM_ShowPeakMemory: a run through 200 items, each a 24-megapixel JPEG,
// shown one after the other; the counter peak_MiB is the growth of the
// process's resident memory over the run, sampled every 2 ms. "bounded" is
// the player's cache (pictures kept at the size they are shown, 256 MiB);
// "unbounded" keeps every decoded picture at its own size for the whole
// run, as a cache without a budget does: it is stopped once it passes
// 3 GiB, and items_shown says how far it came (its projection for the
// whole run is projected_GiB).
//
// BM_TickToFirstFrame: from the slideshow timer's tick to the first present
// of the transition it starts, for such an item: prepared in the background
// while the previous picture was shown (the player) against prepared on
// the tick. The goal for the first is one frame delay, 9 ms. The peer is a cold
// frame copy at the screen's size (cold_copy_ms).
//
// BM_AbandonPreparation: closing a run (Slideshow::Stop) while the worker
// prepares a 24-megapixel JPEG (argument 0) or the costliest hostile JPEG
// (argument 1), from the call to its return, with the closing placed at
// several points of the preparation (prepare_ms is its whole length). The
// goal is well under 100 ms; max_ms is the longest closing, abandoned the
// share of closings that found the item still in preparation.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "base/clock.h"
#include "base/random.h"
#include "bench/frame_copy.h"
#include "bench/hostile_jpeg.h"
#include "bench/photo_jpeg.h"
#include "gfx/bitmap32.h"
#include "payload/reader.h"
#include "payload/writer.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "slideshow/run.h"

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A photograph-like 24-megapixel JPEG.
std::vector<uint8_t> MakeJpeg() { return lf::bench::MakePhotoJpeg(kPictureWidth, kPictureHeight, 4, 85, 777); }

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  out.resize(size);
  return out;
}

// What the items of a saver are: all the 24-megapixel JPEG, or a small
// first picture and then the 24-megapixel or the hostile JPEG.
enum class Items { kPhotos, kSmallThenPhoto, kSmallThenHostile };

// A screen saver of `items` items, fitted to the screen, in order, without
// effects unless `effects` names some. Made once into a cache folder
// ($LF_BENCH_CACHE, or lf-show-bench in the temporary folder) and taken from
// there by later runs.
class Saver {
 public:
  Saver(int items, const std::string& effects, Items kind = Items::kPhotos) {
    const char* cache = std::getenv("LF_BENCH_CACHE");
    const std::filesystem::path dir =
        cache != nullptr ? std::filesystem::path(cache) : std::filesystem::temp_directory_path() / "lf-show-bench";
    std::filesystem::create_directories(dir);
    // Built piece by piece: GCC 12 misreports chains of +.
    std::string name = "show-";
    if (kind != Items::kPhotos) name += kind == Items::kSmallThenPhoto ? "small-photo-" : "small-hostile-";
    name += std::to_string(items);
    for (char c : effects) {
      name += '-';
      name += std::to_string(static_cast<unsigned char>(c));
    }
    name += ".scr";
    path_ = dir / name;
    if (!std::filesystem::exists(path_)) Write(items, effects, kind);
    payload_ = lf::ReadPayloadFile(path_);
    if (!payload_.images.empty()) jpeg_bytes_ = static_cast<size_t>(payload_.images.back().uncompressed_size);
  }
  const std::filesystem::path& path() const { return path_; }
  lf::Payload payload() const { return payload_; }
  size_t jpeg_bytes() const { return jpeg_bytes_; }

 private:
  void Write(int items, const std::string& effects, Items kind) const {
    const std::vector<uint8_t> jpeg = kind == Items::kSmallThenHostile ? lf::bench::MakeHostileJpeg() : MakeJpeg();
    const std::vector<uint8_t> stored = Deflate(jpeg);
    const std::vector<uint8_t> small = lf::bench::MakePhotoJpeg(640, 480, 4, 85, 778);
    lf::PayloadSpec spec;
    spec.header.seconds = 5;
    spec.header.effect_speed = 4;
    spec.extra[lf::ExtraString::kTitle] = "Bench";
    spec.extra[lf::ExtraString::kEffect] = effects;
    for (int i = 0; i < items; ++i) {
      lf::PayloadSpec::Media m;
      m.record.ext = ".jpg";
      if (i == 0 && kind != Items::kPhotos) {
        m.data = lf::ItemData::Stored(Deflate(small), static_cast<int64_t>(small.size()), "small.jpg");
      } else {
        m.data = lf::ItemData::Stored(stored, static_cast<int64_t>(jpeg.size()), "photo.jpg");
      }
      spec.images.push_back(std::move(m));
    }
    const auto program = path_.parent_path() / "player.exe";
    std::ofstream(program, std::ios::binary) << "MZ stand-in";
    std::string partial = path_.string();
    partial += ".partial";
    lf::WritePayload(program, partial, spec);
    std::filesystem::rename(partial, path_);
  }

  std::filesystem::path path_;
  lf::Payload payload_;
  size_t jpeg_bytes_ = 0;
};

class NullHost final : public lf::SlideshowHost {
 public:
  void SetTimerInterval(uint32_t) override {}
  void EnableTimer(bool) override {}
  void FinishScreenSaver() override {}
  void CaptureDesktop(lf::Bitmap32&) override {}
};

// Resident memory of the process, in bytes (Linux; 0 elsewhere).
int64_t ResidentBytes() {
#ifdef __linux__
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
#else
  return 0;
#endif
}

// Samples the resident memory in the background; the highest value seen.
class PeakSampler {
 public:
  PeakSampler() : base_(ResidentBytes()), thread_([this] { Run(); }) {}
  ~PeakSampler() {
    stop_ = true;
    thread_.join();
  }
  int64_t growth() const { return std::max<int64_t>(peak_.load() - base_, 0); }

 private:
  void Run() {
    while (!stop_) {
      const int64_t now = ResidentBytes();
      if (now > peak_.load()) peak_.store(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  int64_t base_;
  std::atomic<int64_t> peak_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What a slideshow plays on besides its saver: a screen-sized headless
// target and the run's background, GUI thread, generator and host.
struct Screen {
  explicit Screen(lf::Clock& c) : clock(c) {}

  // The slideshow of `saver` on this screen.
  lf::SlideshowSetup Setup(const Saver& saver, lf::Payload& payload) {
    lf::SlideshowSetup setup;
    setup.program = saver.path();
    setup.payload = &payload;
    setup.background = &background;
    setup.frame_width = kScreenWidth;
    setup.frame_height = kScreenHeight;
    setup.main_display = &target;
    return setup;
  }
  std::unique_ptr<lf::Slideshow> Show(const lf::SlideshowSetup& setup) {
    return std::make_unique<lf::Slideshow>(host, setup, gui, clock, random);
  }

  lf::Clock& clock;
  lf::Bitmap32 background{kScreenWidth, kScreenHeight};
  lf::HeadlessGuiThread gui;
  lf::Random random{1};
  NullHost host;
  lf::HeadlessTarget target{kScreenWidth, kScreenHeight};
};

constexpr int kRunItems = 200;
constexpr int64_t kUnboundedStop = int64_t{3} << 30;
constexpr double kMiB = 1024.0 * 1024.0;

void BM_ShowPeakMemory(benchmark::State& state) {
  const bool bounded = state.range(0) != 0;
  static const Saver saver(kRunItems, "");
  for (auto _ : state) {
    lf::Payload payload = saver.payload();
    lf::FakeClock clock;
    Screen screen(clock);
    lf::SlideshowSetup setup = screen.Setup(saver, payload);
    setup.cache_budget = bounded ? lf::kDefaultImageCacheBudget : lf::kUnboundedImageCache;
    setup.full_size_pictures = !bounded;

    int shown = 0;
    PeakSampler sampler;
    {
      const auto show = screen.Show(setup);
      show->Start();
      for (shown = 1; shown < kRunItems; ++shown) {
        if (!bounded && sampler.growth() > kUnboundedStop) break;
        show->TimerTimer();
      }
      state.counters["failed"] = static_cast<double>(show->failed_loads());
      state.counters["cache_MiB"] = static_cast<double>(show->cache().peak_bytes()) / kMiB;
    }
    state.counters["peak_MiB"] = static_cast<double>(sampler.growth()) / kMiB;
    state.counters["items_shown"] = shown;
    state.counters["projected_GiB"] =
        static_cast<double>(sampler.growth()) / shown * kRunItems / (kMiB * 1024.0);
  }
  state.SetLabel(std::string(bounded ? "bounded 256 MiB" : "unbounded") + ", JPEG " +
                 std::to_string(saver.jpeg_bytes() / 1024) + " KiB");
}

void BM_TickToFirstFrame(benchmark::State& state) {
  const bool background = state.range(0) != 0;
  static const Saver saver(4, "\x05");  // Slide From Left
  lf::Payload payload = saver.payload();
  lf::SystemClock clock;
  Screen screen(clock);
  lf::HeadlessGuiThread& gui = screen.gui;

  using Clock = std::chrono::steady_clock;
  Clock::time_point first_present;
  bool waiting = false;
  // The first present of the transition ends its measurement, and the
  // transition with it (a present that fails ends the effect).
  screen.target.SetPresentHook([&](const lf::PresentInfo& info) {
    if (!waiting || info.kind != lf::PresentKind::kEffect) return;
    first_present = Clock::now();
    waiting = false;
    throw std::runtime_error("measured");
  });

  lf::SlideshowSetup setup = screen.Setup(saver, payload);
  // Nothing stays in the cache: every tick needs a freshly prepared item.
  setup.cache_budget = 0;
  setup.preparation = background ? lf::Preparer::Mode::kBackground : lf::Preparer::Mode::kInline;
  const auto owned = screen.Show(setup);
  lf::Slideshow& show = *owned;
  show.Start();

  for (auto _ : state) {
    // The display time passes: the worker has made the next item ready.
    show.preparer().WaitIdle();
    waiting = true;
    const Clock::time_point tick = Clock::now();
    show.TimerTimer();
    gui.PumpUntil([&] { return !waiting || !show.engine().transition_running(); });
    if (waiting) {
      state.SkipWithError("no transition frame");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(first_present - tick).count());
    gui.PumpUntil([&] { return show.transitions_ended() >= show.transitions_started(); });
  }
  // The peer: one copy of a screen-sized frame, timed in processor time
  // once no other thread of the slideshow works.
  show.preparer().WaitIdle();
  state.counters["cold_copy_ms"] = lf::bench::ColdFrameCopy::Instance().MeanTimedCopy(20) * 1e3;
  state.SetLabel(background ? "prepared in the background" : "prepared on the tick");
}

void BM_AbandonPreparation(benchmark::State& state) {
  const bool hostile = state.range(0) != 0;
  static const Saver photo(2, "", Items::kSmallThenPhoto);
  static const Saver hostile_saver(2, "", Items::kSmallThenHostile);
  const Saver& saver = hostile ? hostile_saver : photo;
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };

  lf::FakeClock clock;
  Screen screen(clock);
  auto run = [&](lf::Payload& payload) { return screen.Show(screen.Setup(saver, payload)); };
  // The shortest of three preparations: the closings below must fall
  // inside the preparation.
  double prepare_seconds = 1e9;
  for (int i = 0; i < 3; ++i) {
    lf::Payload payload = saver.payload();
    auto show = run(payload);
    show->Start();
    const Clock::time_point start = Clock::now();
    show->preparer().WaitIdle();
    prepare_seconds = std::min(prepare_seconds, seconds(Clock::now() - start));
  }

  // The closing falls at 10 %, 30 %, 50 %, 70 % and 90 % of the preparation.
  int64_t round = 0, abandoned = 0;
  double longest = 0;
  for (auto _ : state) {
    lf::Payload payload = saver.payload();
    auto show = run(payload);
    show->Start();
    const double share = 0.1 + 0.2 * static_cast<double>(round++ % 5);
    std::this_thread::sleep_for(std::chrono::duration<double>(prepare_seconds * share));
    const Clock::time_point close = Clock::now();
    show->Stop();
    const double took = seconds(Clock::now() - close);
    state.SetIterationTime(took);
    longest = std::max(longest, took);
    if (!show->cache().Contains(1)) ++abandoned;
  }
  state.counters["prepare_ms"] = prepare_seconds * 1e3;
  state.counters["max_ms"] = longest * 1e3;
  state.counters["abandoned"] = static_cast<double>(abandoned) / static_cast<double>(round);
  state.SetLabel(hostile ? "hostile JPEG 8000x8000, 100 scans" : "24-megapixel JPEG");
}

}  // namespace

BENCHMARK(BM_ShowPeakMemory)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TickToFirstFrame)->Arg(1)->Arg(0)->Iterations(12)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AbandonPreparation)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
