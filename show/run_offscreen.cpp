#include "show/run_offscreen.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>

#include "base/clock.h"
#include "base/random.h"
#include "media/clip_info.h"
#include "media/run_media.h"
#include "payload/byte_source.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "slideshow/compose_item.h"
#include "slideshow/prepare_item.h"
#include "slideshow/run.h"
#include "slideshow/scheduler.h"

namespace lf {

namespace {

// The slideshow timer on the virtual clock. Nothing ends an off-screen run
// early, so an exit never comes.
class VirtualHost final : public SlideshowHost {
 public:
  // `monitors`: each monitor's place on the desktop.
  VirtualHost(Clock& clock, const Bitmap32& desktop, std::vector<Rect> monitors)
      : clock_(clock), desktop_(desktop), monitors_(std::move(monitors)) {}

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
  void CaptureDesktop(Bitmap32& frame) override { CaptureMonitorDesktop(0, frame); }
  void CaptureMonitorDesktop(size_t monitor, Bitmap32& frame) override {
    frame.CopyRect(desktop_, monitors_[monitor], 0, 0);
  }

  bool on() const { return on_; }
  uint32_t deadline() const { return deadline_; }

 private:
  Clock& clock_;
  const Bitmap32& desktop_;
  std::vector<Rect> monitors_;
  bool on_ = false;
  uint32_t interval_ = 5000;
  uint32_t deadline_ = 0;
};

// The media player off screen, for clips only: a clip plays, silently, for
// the time its header gives on the virtual clock, or for its item's display
// time where the header does not say.
class OffscreenDevice final : public MediaDevice {
 public:
  explicit OffscreenDevice(Clock& clock) : clock_(clock) {}

  void Close() override {
    open_ = false;
    end_.reset();
  }
  void SetFileName(const std::filesystem::path& file) override { file_ = file; }
  const std::filesystem::path& file_name() const override { return file_; }
  void Open() override {
    std::vector<uint8_t> head(kClipHeadBytes);
    std::ifstream in(file_, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    info_ = ReadClipInfo(head);
    if (!info_) throw MediaError("the clip's header cannot be read");
    open_ = true;
  }
  void Play() override {
    if (!open_) throw MediaError("no clip is open");
    end_ = clock_.TickCount() + info_->duration_ms.value_or(fallback_ms_);
  }
  void SetNotify(bool) override {}
  NotifyValue notify_value() const override { return NotifyValue::kSuccessful; }
  void SetDisplay(VideoPanel*) override {}
  void SetDisplayRect(const Rect&) override {}
  Rect DisplayRect() override { return open_ ? Rect{0, 0, info_->width, info_->height} : Rect{}; }

  void set_fallback_ms(uint32_t ms) { fallback_ms_ = ms; }
  // When the clip playing now ends; none when nothing plays.
  std::optional<uint32_t> end() const { return end_; }
  void Ended() { end_.reset(); }

 private:
  Clock& clock_;
  std::filesystem::path file_;
  bool open_ = false;
  std::optional<ClipInfo> info_;
  uint32_t fallback_ms_ = 0;
  std::optional<uint32_t> end_;
};

// The clip's panel: black where the clip would play; hidden, the screen
// shows again what it covered.
class OffscreenPanel final : public VideoPanel {
 public:
  explicit OffscreenPanel(PresentTarget& screen) : screen_(screen) {}

  void Place(const Rect& r) override { rect_ = r; }
  void Show(bool visible) override {
    if (visible == visible_) return;
    visible_ = visible;
    const Rect all{0, 0, rect_.width(), rect_.height()};
    if (visible) {
      under_.SetSize(rect_.right, rect_.bottom);
      screen_.Capture(under_);
      Bitmap32 black(rect_.width(), rect_.height());
      black.Fill(kBlack32);
      screen_.Present(black, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, all, rect_, 0});
    } else {
      screen_.Present(under_, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, rect_, rect_, 0});
    }
  }
  void Enable(bool) override {}
  Rect ClientRect() const override { return Rect{0, 0, rect_.width(), rect_.height()}; }
  void* native_handle() const override { return nullptr; }

 private:
  PresentTarget& screen_;
  Rect rect_;
  bool visible_ = false;
  Bitmap32 under_;
};

// The slideshow's side of the clips, and what a clip's end tells it.
class OffscreenClips final : public ClipPlayer, public MediaHost {
 public:
  OffscreenClips(const RunMediaSetup& setup, Clock& clock, PresentTarget& screen, Random& random)
      : payload_(*setup.payload), device_(clock), panel_(screen), media_(setup, device_, panel_, *this, random) {}

  void Attach(Slideshow& show) { show_ = &show; }
  OffscreenDevice& device() { return device_; }

  void LoadClip(int32_t index) override { media_.LoadClip(index); }
  void PlayClip(int32_t index, int32_t size_mode) override {
    device_.set_fallback_ms(DisplayInterval(payload_.header.seconds, payload_.images, index));
    media_.PlayClip(index, size_mode);
    ++played_;
  }
  // The clip's completion, when the virtual clock has reached its end.
  void Complete() {
    device_.Ended();
    media_.MPlayNotify();
  }

  bool VideoPlaying() override { return show_ != nullptr && show_->video_playing(); }
  void ClipEnded() override {
    if (show_ != nullptr) show_->ClipEnded();
  }
  void ShowTaskbar(bool) override {}

  uint64_t played() const { return played_; }

 private:
  const Payload& payload_;
  OffscreenDevice device_;
  OffscreenPanel panel_;
  RunMedia media_;
  Slideshow* show_ = nullptr;
  uint64_t played_ = 0;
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

  // The monitors side by side from the left, top-aligned.
  std::vector<Rect> places{Rect{0, 0, options.width, options.height}};
  int64_t right = options.width;
  int32_t bottom = options.height;
  for (const OffscreenMonitor& m : options.other_monitors) {
    if (m.width < 1 || m.height < 1 || right + m.width > kMaxBitmapSide) {
      throw std::invalid_argument("the monitors side by side are too large");
    }
    places.push_back(Rect{static_cast<int32_t>(right), 0, static_cast<int32_t>(right + m.width), m.height});
    right += m.width;
    bottom = std::max(bottom, m.height);
  }
  if (right * bottom > kMaxBitmapPixels) throw std::invalid_argument("the monitors side by side are too large");
  Bitmap32 desktop(static_cast<int32_t>(right), bottom);
  desktop.Fill(kBlack32);
  desktop.CopyRect(options.desktop, options.desktop.bounds(), 0, 0);

  // Presents wait for this thread, as they wait for a window's GUI thread:
  // a transition never ends before the step that started it, whatever the
  // threads' timing, so every run is the same.
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kQueued);
  FakeClock clock(0);
  VirtualHost host(clock, desktop, places);
  HeadlessTarget screen(options.width, options.height);
  std::vector<std::unique_ptr<HeadlessTarget>> others;
  for (const OffscreenMonitor& m : options.other_monitors) {
    others.push_back(std::make_unique<HeadlessTarget>(m.width, m.height));
  }

  // What the monitors show together.
  Bitmap32 together;
  const auto picture = [&]() -> const Bitmap32& {
    if (others.empty()) return screen.picture();
    if (together.empty()) together.SetSize(desktop.width(), desktop.height());
    together.Fill(kBlack32);
    together.CopyRect(screen.picture(), screen.picture().bounds(), 0, 0);
    for (size_t i = 0; i < others.size(); ++i) {
      together.CopyRect(others[i]->picture(), others[i]->picture().bounds(), places[i + 1].left, 0);
    }
    return together;
  };
  size_t next = 0;
  // Samples before `now` see the picture as it is.
  const auto emit_before = [&](uint32_t now) {
    while (next < sample_ms.size() && sample_ms[next] < now) sink(sample_ms[next++], picture());
  };
  // The worker waits while a present runs, so the clock stands still here.
  screen.SetPresentHook([&](const PresentInfo&) { emit_before(clock.TickCount()); });
  for (const auto& other : others) other->SetPresentHook([&](const PresentInfo&) { emit_before(clock.TickCount()); });

  // Clips only: nothing sounds off screen, so the media see no tracks.
  Payload media_payload = payload;
  media_payload.music.clear();
  const TempFolder temp;
  RunMediaSetup media;
  media.program = options.saver;
  media.payload = &media_payload;
  media.temp = &temp;
  media.screen_width = options.width;
  media.screen_height = options.height;
  OffscreenClips clips(media, clock, screen, random);

  SlideshowSetup setup;
  setup.program = options.saver;
  setup.clips = &clips;
  setup.payload = &payload;
  setup.background = &background;
  setup.background_picture = background_picture ? &*background_picture : nullptr;
  setup.frame_width = options.width;
  setup.frame_height = options.height;
  setup.main_display = &screen;
  for (const auto& other : others) {
    setup.other_displays.push_back(SlideshowDisplay{other.get(), other->picture().width(), other->picture().height()});
  }
  setup.cache_budget = options.cache_budget;
  Slideshow show(host, setup, gui, clock, random);
  clips.Attach(show);

  OffscreenReport report;
  const auto finish_transitions = [&] {
    gui.PumpUntil([&] { return show.transitions_ended() >= show.transitions_started(); });
  };
  show.Start();
  finish_transitions();
  while (next < sample_ms.size()) {
    if (options.steer && !clips.device().end()) {
      const OffscreenSteer steer = options.steer(show.shown_index());
      if (steer.action == OffscreenSteer::Action::kStop) break;
      const auto count = static_cast<int32_t>(payload.images.size());
      if (steer.action != OffscreenSteer::Action::kGoOn && count > 1) {
        if (steer.action == OffscreenSteer::Action::kShow)
          show.scheduler().set_current_image(std::clamp(steer.item, 0, count - 1));
        ++report.steps;
        show.TimerTimer();
        finish_transitions();
        continue;
      }
    }
    const uint32_t now = clock.TickCount();
    // The next event: a clip's end, or else the timer.
    const std::optional<uint32_t> clip_end = clips.device().end();
    const std::optional<uint32_t> event = clip_end ? clip_end : host.on() ? std::optional(host.deadline()) : std::nullopt;
    if (options.steer && (!event || *event > sample_ms[next])) {
      // One sample at a time, so that the steering is asked before each.
      clock.Advance(sample_ms[next] > now ? sample_ms[next] - now : 0);
      sink(sample_ms[next++], picture());
      continue;
    }
    if (!event || *event > sample_ms.back()) {
      // Nothing changes the screen any more within the samples.
      emit_before(UINT32_MAX);
      if (next < sample_ms.size()) sink(sample_ms[next++], picture());
      continue;
    }
    if (*event > now) {
      emit_before(*event);
      clock.Advance(*event - now);
      continue;
    }
    if (clip_end) {
      clips.Complete();
      continue;
    }
    ++report.steps;
    show.TimerTimer();
    finish_transitions();
  }
  report.transitions = show.transitions_started();
  report.failed_loads = show.failed_loads();
  report.clips = clips.played();
  report.peak_cache_bytes = show.cache().peak_bytes();
  return report;
}

}  // namespace lf
