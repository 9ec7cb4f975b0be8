#pragma once
// Screen savers of plain-coloured pictures and a slideshow played on them
// off screen, for the slideshow's tests.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "gfx/bitmap32.h"
#include "payload/reader.h"
#include "payload/writer.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "slideshow/run.h"
#include "support/test_files.h"

namespace lf::test {

// One picture of a test saver: a BMP of one colour, or other bytes.
struct TestItem {
  TestItem() = default;
  TestItem(Color32 c, int32_t w, int32_t h) : color(c), width(w), height(h) {}

  Color32 color = 0xFF000000;
  int32_t width = 16;
  int32_t height = 12;
  std::string ext = ".bmp";
  std::optional<std::vector<uint8_t>> bytes;  // instead of the generated BMP
  int32_t item_seconds = 0;
  int32_t size_mode = -1;
};

// A screen saver made of a stand-in program file and `spec`.
std::filesystem::path WritePlainSaver(const std::filesystem::path& folder, const PayloadSpec& spec);

// A 24-bit BMP file of one colour.
std::vector<uint8_t> PlainBmp(int32_t width, int32_t height, Color32 color);

// A spec with these pictures and plain settings: 5 s, sequential, fitted,
// no effects, speed 4.
PayloadSpec PlainSpec(const std::vector<TestItem>& items);

class FakeHost final : public SlideshowHost {
 public:
  void SetTimerInterval(uint32_t ms) override { interval = ms; }
  void EnableTimer(bool on) override {
    if (on && !timer_on) ++timer_starts;
    timer_on = on;
  }
  void FinishScreenSaver() override { ++finish_calls; }
  void CaptureDesktop(Bitmap32& frame) override { frame.Fill(desktop); }
  // Each monitor's desktop in a colour of its own.
  void CaptureMonitorDesktop(size_t monitor, Bitmap32& frame) override {
    frame.Fill(desktop + static_cast<Color32>(monitor) * 0x10);
  }

  bool timer_on = false;
  uint32_t interval = 0;
  int timer_starts = 0;
  int finish_calls = 0;
  Color32 desktop = 0xFF3060A0;
};

// A slideshow on a saver file, with a fake clock, a seeded generator and
// in-memory displays.
class ShowRig {
 public:
  struct Options {
    int32_t width = 64;
    int32_t height = 48;
    // Monitors beside the main display, in order: their sizes and DPIs.
    std::vector<SlideshowDisplay> other_monitors;
    int64_t cache_budget = kDefaultImageCacheBudget;
    Preparer::Mode preparation = Preparer::Mode::kBackground;
    HeadlessTarget::Recording recording = HeadlessTarget::Recording::kNone;
    ClipPlayer* clips = nullptr;
  };

  explicit ShowRig(const PayloadSpec& spec) : ShowRig(spec, Options{}) {}
  ShowRig(const PayloadSpec& spec, const Options& options);
  ~ShowRig();

  // The slideshow starts; then one timer tick, serviced until the step's
  // transition (if any) has ended and its completion has run.
  void Start();
  void Tick();

  Slideshow& show() { return *show_; }
  FakeHost& host() { return host_; }
  HeadlessTarget& main() { return main_; }
  HeadlessTarget& second() { return *others_.front(); }
  // Monitor `i` of the run: 0 the main display.
  HeadlessTarget& monitor(size_t i) { return i == 0 ? main_ : *others_[i - 1]; }
  HeadlessGuiThread& gui() { return gui_; }
  FakeClock& clock() { return clock_; }
  Payload& payload() { return payload_; }
  // The colour in the middle of the main display.
  Color32 ShownColor() const;

 private:
  ScratchDir dir_;
  std::filesystem::path saver_;
  Payload payload_;
  Bitmap32 background_;
  // Presents wait for the test's thread, as they wait for the GUI thread of
  // a real window: a transition cannot end before the step that started it.
  HeadlessGuiThread gui_{HeadlessGuiThread::Handover::kQueued};
  FakeClock clock_{1000};
  Random random_{5};
  FakeHost host_;
  HeadlessTarget main_;
  std::vector<std::unique_ptr<HeadlessTarget>> others_;
  std::unique_ptr<Slideshow> show_;
};

}  // namespace lf::test
