#include "slideshow/run_offscreen.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "payload/byte_source.h"
#include "platform/random.h"
#include "slideshow/compose_item.h"
#include "slideshow/prepare_item.h"
#include "slideshow/run.h"

namespace lf {

namespace {

// The slideshow timer on the virtual clock. Nothing ends an off-screen run
// early, so an exit never comes.
class VirtualHost final : public SlideshowHost {
 public:
  VirtualHost(Clock& clock, const Bitmap32& desktop) : clock_(clock), desktop_(desktop) {}

  void SetTimerInterval(uint32_t ms) override {
    interval_ = ms;
    // A running timer starts its new interval from now.
    if (on_) deadline_ = clock_.TickCount() + interval_;
  }
  void EnableTimer(bool on) override {
    if (on && !on_) deadline_ = clock_.TickCount() + interval_;
    on_ = on;
  }
  void FinishScreenSaver() override {}
  void CaptureDesktop(Bitmap32& frame) override { frame.CopyRect(desktop_, desktop_.bounds(), 0, 0); }

  bool on() const { return on_; }
  uint32_t deadline() const { return deadline_; }

 private:
  Clock& clock_;
  const Bitmap32& desktop_;
  bool on_ = false;
  uint32_t interval_ = 5000;
  uint32_t deadline_ = 0;
};

}  // namespace

OffscreenReport PlayOffscreen(const OffscreenOptions& options, const std::vector<uint32_t>& sample_ms,
                              const OffscreenSink& sink) {
  if (!std::is_sorted(sample_ms.begin(), sample_ms.end())) throw std::invalid_argument("sample times out of order");
  Payload payload = ReadPayloadFile(options.saver);
  Random random(options.seed);

  // The run's background as the player's start builds it: the random
  // choices first, then the gradient with the background picture over it.
  ChooseRandomBackground(payload.header, random);
  std::optional<Picture> background_picture;
  if (payload.HasBackground()) {
    try {
      FileSource program(options.saver);
      const std::vector<uint8_t> bytes = ReadStoredItem(program, payload.BackgroundLocation());
      background_picture = DecodePicture(bytes, payload.header.background_ext);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("the background picture cannot be loaded: ") + e.what());
    }
  }
  Bitmap32 background = BuildBackground(options.width, options.height, payload.header,
                                        background_picture ? &*background_picture : nullptr);
  Bitmap32 desktop(options.width, options.height);
  desktop.Fill(kBlack32);
  desktop.CopyRect(options.desktop, options.desktop.bounds(), 0, 0);

  // Presents wait for this thread, as they wait for a window's GUI thread:
  // a transition never ends before the step that started it, whatever the
  // threads' timing, so every run is the same.
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kQueued);
  FakeClock clock(0);
  VirtualHost host(clock, desktop);
  HeadlessTarget screen(options.width, options.height);

  size_t next = 0;
  // Samples before `now` see the picture as it is.
  const auto emit_before = [&](uint32_t now) {
    while (next < sample_ms.size() && sample_ms[next] < now) sink(sample_ms[next++], screen.picture());
  };
  // The worker waits while a present runs, so the clock stands still here.
  screen.SetPresentHook([&](const PresentInfo&) { emit_before(clock.TickCount()); });

  SlideshowSetup setup;
  setup.program = options.saver;
  setup.payload = &payload;
  setup.background = &background;
  setup.background_picture = background_picture ? &*background_picture : nullptr;
  setup.frame_width = options.width;
  setup.frame_height = options.height;
  setup.main_display = &screen;
  setup.cache_budget = options.cache_budget;
  Slideshow show(host, setup, gui, clock, random);

  OffscreenReport report;
  const auto finish_transitions = [&] {
    gui.PumpUntil([&] { return show.transitions_ended() >= show.transitions_started(); });
  };
  show.Start();
  finish_transitions();
  while (next < sample_ms.size()) {
    const uint32_t now = clock.TickCount();
    if (!host.on() || host.deadline() > sample_ms.back()) {
      // Nothing changes the screen any more within the samples.
      emit_before(UINT32_MAX);
      if (next < sample_ms.size()) sink(sample_ms[next++], screen.picture());
      continue;
    }
    if (host.deadline() > now) {
      emit_before(host.deadline());
      clock.Advance(host.deadline() - now);
      continue;
    }
    ++report.steps;
    show.TimerTimer();
    finish_transitions();
  }
  report.transitions = show.transitions_started();
  report.failed_loads = show.failed_loads();
  report.peak_cache_bytes = show.cache().peak_bytes();
  return report;
}

}  // namespace lf
