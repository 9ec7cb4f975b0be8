#pragma once
// The slideshow of a full-screen run: the first item, the slideshow steps of
// the timer (TimerTimer), LoadImage's course from the prepared picture to the
// screen, and the timer's restart when a transition has ended
// (RestartTimer).
//
// The same object plays in the Win32 player and in `lumaframer render`: the
// window (or the render loop) supplies the timer, the displays and the
// desktop through SlideshowHost and the platform seam, and calls TimerTimer
// when the timer fires. Everything here runs on the GUI thread, except the
// preparation worker, which only fills the image cache.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/gui_thread.h"
#include "base/random.h"
#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "payload/reader.h"
#include "present/present_target.h"
#include "slideshow/caption.h"
#include "slideshow/clip_player.h"
#include "slideshow/image_cache.h"
#include "slideshow/monitor_rotation.h"
#include "slideshow/prepare_item.h"
#include "slideshow/preparer.h"
#include "slideshow/scheduler.h"
#include "trans/engine.h"

namespace lf {

// The frame delay of slideshow transitions, in ms.
inline constexpr int32_t kSlideshowFrameDelay = 9;

// What the slideshow needs of the window that shows it.
class SlideshowHost {
 public:
  virtual ~SlideshowHost() = default;
  // The slideshow timer. Switching it on when it is on changes nothing;
  // switching it on when it is off starts a full interval from then.
  virtual void SetTimerInterval(uint32_t ms) = 0;
  virtual void EnableTimer(bool on) = 0;
  // FinishScreenSaver(true), for an exit that was requested while a
  // transition ran and is completed now.
  virtual void FinishScreenSaver() = 0;
  // CaptureDesktop: the desktop as the primary monitor shows it, copied
  // onto `frame` at (0, 0).
  virtual void CaptureDesktop(Bitmap32& frame) = 0;
  // The same for monitor `monitor` of the run (0 the primary, then the
  // setup's other displays in order): its own part of the desktop. A host
  // of one monitor needs nothing more than CaptureDesktop.
  virtual void CaptureMonitorDesktop(size_t monitor, Bitmap32& frame) {
    if (monitor == 0) CaptureDesktop(frame);
  }
};

// A monitor beside the primary one: where its pictures go, its size in
// pixels and its DPI.
struct SlideshowDisplay {
  PresentTarget* target = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t dpi = 96;
};

struct SlideshowSetup {
  // The program file that carries the payload; items are read from it.
  std::filesystem::path program;
  // The run's payload; its header holds the effective settings and its
  // strings the Effect string. The slideshow changes the Effect string, the
  // background colours and style (per-item backgrounds) and DesktopStart.
  Payload* payload = nullptr;
  // BackgroundBitmap at the primary frame's size, and the background picture
  // if any. The other monitors get backgrounds of their own sizes from the
  // header and the picture. With a new background for every item, the
  // slideshow redraws them all.
  Bitmap32* background = nullptr;
  const Picture* background_picture = nullptr;
  // Caption text for every monitor; when null, the platform's text renderer
  // at each monitor's DPI.
  CaptionTextEngine* text = nullptr;
  // The main window's client size (the primary monitor's): its frames have
  // this size; each other monitor's frames have that monitor's size.
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t main_dpi = 96;
  // Where pictures go: the main window, and the other monitors' windows in
  // the system's order.
  PresentTarget* main_display = nullptr;
  std::vector<SlideshowDisplay> other_displays;
  // Who plays the video clips among the items; without one, a clip fails
  // like a picture that cannot be decoded.
  ClipPlayer* clips = nullptr;

  int64_t cache_budget = kDefaultImageCacheBudget;
  // Background preparation of the next item, or everything on the timer tick.
  Preparer::Mode preparation = Preparer::Mode::kBackground;
  // Keep whole pictures (the design without a budget), for measurements.
  bool full_size_pictures = false;
  // The transitions' frame delay in ms; 0 paces nothing, for measurements.
  int32_t frame_delay = kSlideshowFrameDelay;
};

class Slideshow {
 public:
  // The GUI thread, clock and generator must outlive the slideshow.
  Slideshow(SlideshowHost& host, const SlideshowSetup& setup, GuiThread& gui, Clock& clock, Random& random);
  // Stops a running transition without its final frame and waits for it.
  ~Slideshow();
  Slideshow(const Slideshow&) = delete;
  Slideshow& operator=(const Slideshow&) = delete;

  // The first item and the timer, as a full-screen run starts: the first
  // choice (the intro item, or the order's), LoadImage (from the desktop
  // with DesktopStart), the following choice, and the timer switched on
  // with the item's display time (1 ms from the desktop) when there is an
  // item. DesktopStart is cleared afterwards.
  void Start();

  // For closing or starting again at another size: ends a running
  // transition without its final frame and the preparation worker,
  // abandoning the item in preparation. Nothing is shown afterwards, and the
  // ended transition's completion (during the stop or later) neither
  // switches the timer on nor ends the run: the caller decides what comes
  // next. Safe inside that completion.
  void Stop();

  // One slideshow step, when the timer fires.
  void TimerTimer();
  // The transition worker's completion: the timer on again, so the display
  // time counts from the end of the transition; an exit requested during
  // the transition is completed.
  void RestartTimer();

  // Composes item `index` and puts it on screen: at once (SkipTransition)
  // on every monitor, each frame composed at its monitor's size, or through
  // a transition on the monitor whose turn it is (MonitorRotation). A
  // picture that fails is dropped silently: the screens keep what they
  // show. A clip shows the background (or the desktop) on every display and
  // goes to the clip player; the timer stays off while it plays. One that
  // cannot be played leaves the background.
  void LoadImage(int32_t index, bool from_desktop);

  // The clip player's report that the clip has ended: the next step at
  // once, whatever the display time.
  void ClipEnded();

  TransitionEngine& engine() { return *engine_; }
  Scheduler& scheduler() { return scheduler_; }
  ImageCache& cache() { return cache_; }
  Preparer& preparer() { return *preparer_; }

  int32_t current_image() const { return scheduler_.current_image(); }
  int32_t shown_index() const { return shown_index_; }
  int32_t caption_index() const { return caption_index_; }
  bool skip_transition() const { return skip_transition_; }
  // The monitor the next picture goes to (0 the primary).
  size_t next_monitor() const { return rotation_.next(); }
  size_t monitor_count() const { return screens_.size(); }
  bool video_playing() const { return video_playing_; }
  // The Effect string as the run now has it (cleared with one item).
  const std::string& effect_string() const;

  // Counts for tests and the render tool's report: loads that failed,
  // animated transitions started, and their completions handled.
  uint64_t failed_loads() const { return failed_loads_; }
  uint64_t transitions_started() const { return transitions_started_; }
  uint64_t transitions_ended() const { return transitions_ended_; }

 private:
  // One monitor of the run: its display, size and background. Monitors of
  // one size share their prepared pictures (the same `size_slot`).
  struct Screen {
    PresentTarget* target = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dpi = 96;
    size_t size_slot = 0;
    Bitmap32 own_background;  // all but the primary, whose is the setup's
  };

  std::string& effect_text();
  Bitmap32& BackgroundOf(size_t screen);
  CaptionTextEngine& TextFor(const Screen& screen);
  void RefreshBackground();
  // Cache keys: item `index` prepared for the monitors of one size slot.
  int32_t PictureKey(int32_t index, size_t screen) const;
  std::shared_ptr<const PreparedPicture> PrepareOne(int32_t key, const CancelToken& cancel);
  int32_t ItemCount() const;
  // Asks for the next item to be made ready for the monitor whose turn it
  // is, unless it is a clip.
  void RequestPreparation(int32_t index);
  // Item `index` composed for monitor `screen` into `frame`.
  void ComposeFor(size_t screen, int32_t index, Bitmap32& frame);
  void PresentEverywhere(std::vector<Bitmap32>& frames);
  void LoadClip(int32_t index, const MediaItem& item, std::vector<Bitmap32> frames);

  SlideshowHost& host_;
  SlideshowSetup setup_;
  std::vector<Screen> screens_;
  size_t size_slots_ = 1;
  // The platform's caption text, one renderer per DPI, made when needed.
  std::vector<std::pair<int32_t, std::unique_ptr<CaptionTextEngine>>> own_text_;
  Random& random_;
  Scheduler scheduler_;
  ImageCache cache_;

  bool skip_transition_ = true;  // the first frame of a run comes at once
  int32_t caption_index_ = -1;
  int32_t shown_index_ = -1;
  bool video_playing_ = false;
  bool stopped_ = false;
  MonitorRotation rotation_;
  uint64_t failed_loads_ = 0;
  uint64_t transitions_started_ = 0;
  uint64_t transitions_ended_ = 0;

  // Last, so that they go first: the worker and the transition use the rest.
  std::unique_ptr<Preparer> preparer_;
  std::unique_ptr<TransitionEngine> engine_;
};

}  // namespace lf
