#include "host/x11/x11_run.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/interval_stats.h"
#include "base/random.h"
#include "config/settings_store.h"
#include "host/exit_filter.h"
#include "host/held_keys.h"
#include "host/links.h"
#include "host/run_end.h"
#include "host/x11/open_link_posix.h"
#include "host/x11/run_windows.h"
#include "host/x11/x11_media.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_gui_thread.h"
#include "platform/x11/x11_surface.h"
#include "show/read_data.h"
#include "slideshow/compose_item.h"

namespace lf::x11 {
namespace {

// A resized window's run starts again once the size has held this long.
constexpr int64_t kResizeSettleMs = 200;
// The longest sleep of the loop without a timer.
constexpr int kIdleWaitMs = 100;

std::atomic<int> g_wake_fd{-1};
// The run's folder, for the one exit that skips every destructor.
std::filesystem::path g_temp_folder;

// The connection to the X server is lost: Xlib ends the process after this
// handler, so the run's files go here.
int OnConnectionLost(Display*) {
  std::error_code ignored;
  if (!g_temp_folder.empty()) std::filesystem::remove_all(g_temp_folder, ignored);
  std::fputs("lumaframer play: the connection to the X display was lost\n", stderr);
  std::_Exit(1);
}
std::atomic<bool> g_signalled{false};

extern "C" void OnEndSignal(int) {
  g_signalled = true;
  const int fd = g_wake_fd.load();
  if (fd >= 0) X11GuiThread::WakeFromSignal(fd);
}

// The signals that end a run as its window's end does: a daemon's (SIGTERM),
// a terminal's (SIGINT, SIGQUIT) and a closed session's (SIGHUP). Installed
// before anything of the run exists, so that none of them can end the
// process past the cleaning up of its folder.
void InstallEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

class Run final : private RunEndActions, private SlideshowHost {
 public:
  Run(const PlayerOptions& options, std::ostream& err) : options_(options), err_(err) {}
  ~Run() override;
  int Exec();

 private:
  bool Open();
  bool ReadRun(int32_t width, int32_t height);
  bool TakeInput();
  void StartSlideshow();
  void Loop();
  void Restart();
  void Close();
  void ReportFrameRate();
  void ReportTransitions();

  void OnEvent(XEvent& event);
  void DeactivateScrSaver(uint32_t message, uint64_t wparam, ScreenPoint cursor);
  bool StandAlone() const { return options_.mode == PlayMode::kStandAlone; }
  std::ostream& Say() { return err_ << "lumaframer play: "; }

  // SlideshowHost
  void SetTimerInterval(uint32_t ms) override;
  void EnableTimer(bool on) override;
  void FinishScreenSaver() override { lf::FinishScreenSaver(true, static_cast<RunEndActions&>(*this)); }
  void CaptureDesktop(Bitmap32& frame) override { windows_->CaptureDesktop(0, frame); }
  void CaptureMonitorDesktop(size_t monitor, Bitmap32& frame) override { windows_->CaptureDesktop(monitor, frame); }

  // RunEndActions
  bool TransitionRunning() override { return slideshow_ && slideshow_->engine().transition_running(); }
  bool StopTransitionRequested() override { return slideshow_ && slideshow_->engine().stop_transition(); }
  void Suspend() override;
  void Resume() override;
  bool VerifyPassword() override { return true; }  // no password check on Linux
  void StopMedia() override;
  void CloseWindow() override { closing_ = true; }
  void SetSkipFinalFrame() override {
    if (slideshow_) slideshow_->engine().SetSkipFinalFrame();
  }
  void RequestStopTransition() override {
    if (slideshow_) slideshow_->engine().RequestStop();
  }

  const PlayerOptions& options_;
  std::ostream& err_;
  std::unique_ptr<Display, DisplayCloser> display_;
  std::unique_ptr<RunWindows> windows_;

  std::optional<TempFolder> temp_;
  // Read once: a restart at a new size keeps the payload, the settings and
  // the background's colours, and draws only the background again.
  RunData run_;
  std::unique_ptr<X11GuiThread> gui_;
  // Made once, before the first slideshow, over the run's payload: music
  // goes on over a restart.
  std::unique_ptr<RunMediaX11> media_;
  std::unique_ptr<Slideshow> slideshow_;

  ScreenPoint start_point_;
  HeldKeys held_keys_;
  // The transitions of the slideshows before a restart, and the count of the
  // next report.
  uint64_t transitions_before_ = 0;
  uint64_t next_report_ = 0;
  bool suspended_ = false;
  bool closing_ = false;
  bool ended_by_input_ = false;
  bool window_gone_ = false;
  bool timer_on_ = false;
  uint32_t interval_ = 5000;
  int64_t deadline_ = 0;
  std::optional<int64_t> resized_at_;
  std::vector<double> frame_intervals_;
};

Run::~Run() {
  g_wake_fd = -1;
  g_temp_folder.clear();
  slideshow_.reset();
  windows_.reset();
}

bool Run::Open() {
  const char* name = std::getenv("DISPLAY");
  display_.reset(XOpenDisplay(nullptr));
  if (!display_) {
    Say() << "cannot open the X display" << (name && *name ? std::string(" '") + name + "'" : std::string(" (DISPLAY is not set)"))
         << "\n";
    return false;
  }
  InstallErrorHandler();
  XSetIOErrorHandler(OnConnectionLost);
  windows_ = std::make_unique<RunWindows>(display_.get());
  return true;
}

bool Run::ReadRun(int32_t width, int32_t height) {
  std::optional<FileSettingsStore> store;
  try {
    store.emplace(DefaultSettingsFile(), [this](const std::string& warning) { Say() << "warning: " << warning << "\n"; });
  } catch (const SettingsStoreError& e) {
    Say() << e.what() << "\n";
    return false;
  }
  temp_.emplace();
  g_temp_folder = temp_->path();
  ReadDataContext context;
  context.program = options_.saver;
  context.store = &*store;
  context.random = &ProcessRandom();
  context.client_width = width;
  context.client_height = height;
  context.temp = &*temp_;
  run_ = RunData{};
  if (ReadData(false, context, run_)) return true;
  Say() << WithoutCarriageReturns(kReadDataFailureText) << "\n";
  return false;
}

void Run::StartSlideshow() {
  windows_->MakeSurfaces(options_.allow_shm, options_.report_frame_rate);
  std::vector<RunWindow>& windows = windows_->all();
  SlideshowSetup setup;
  setup.program = options_.saver;
  setup.payload = &run_.payload;
  setup.background = &run_.background_bitmap;
  setup.background_picture = run_.background_picture ? &*run_.background_picture : nullptr;
  setup.frame_width = run_.background_bitmap.width();
  setup.frame_height = run_.background_bitmap.height();
  setup.main_display = windows.front().surface.get();
  for (size_t i = 1; i < windows.size(); ++i) {
    setup.other_displays.push_back(
        SlideshowDisplay{windows[i].surface.get(), windows[i].area.width, windows[i].area.height, 96});
  }
  if (!media_) {
    RunMediaSetup media_setup;
    media_setup.program = options_.saver;
    media_setup.payload = &run_.payload;
    media_setup.temp = &*temp_;
    media_setup.screen_width = windows.front().area.width;
    media_setup.screen_height = windows.front().area.height;
    // A daemon starts one hack per monitor: one of them plays the music.
    media_setup.music = windows_->OnPrimaryMonitor();
    media_ = std::make_unique<RunMediaX11>(*gui_, *windows.front().surface, media_setup, ProcessRandom(),
                                           [this] { return slideshow_.get(); });
    media_->Start();
  }
  setup.clips = &media_->clips();
  setup.frame_delay = options_.frame_delay;
  slideshow_ = std::make_unique<Slideshow>(static_cast<SlideshowHost&>(*this), setup, *gui_, DefaultClock(), ProcessRandom());
  slideshow_->Start();
}

// The keyboard and the pointer, without which input the exit settings
// allow could never reach the run: it ends at once rather than cover every
// monitor for good.
bool Run::TakeInput() {
  const RunWindows::Grabbed grabbed = windows_->Grab([] { return g_signalled.load(); });
  start_point_ = grabbed.point;
  if (g_signalled) return true;
  const PayloadHeader& h = run_.payload.header;
  if ((grabbed.keyboard && h.exit_keyboard) || (grabbed.pointer && (h.exit_mouse_move || h.exit_mouse_button))) {
    return true;
  }
  windows_->Ungrab();
  windows_->Unmap();
  XSync(display_.get(), False);
  Say() << "another program holds the " << (grabbed.keyboard ? "pointer" : grabbed.pointer ? "keyboard" : "keyboard and the pointer")
        << ", so no input could end the run; it ends now\n";
  return false;
}

int Run::Exec() {
  InstallEndSignals();
  if (!Open()) return 1;
  if (g_signalled) return 0;
  ProcessRandom().SeedFromClock();
  if (const std::string why = windows_->Choose(options_); !why.empty()) {
    Say() << why << "\n";
    return 1;
  }
  const MonitorArea& primary = windows_->primary().area;
  if (!ReadRun(primary.width, primary.height)) return 1;
  if (g_signalled) return 0;
  const std::string& title = run_.payload.extra[ExtraString::kTitle];
  if (options_.mode == PlayMode::kWindow) windows_->SetTitle(title);
  if (StandAlone()) {
    if (run_.payload.header.desktop_start) windows_->CaptureDesktops();
    windows_->MakeFullScreen(title);
  }
  windows_->Map();
  if (StandAlone() && !TakeInput()) return 1;
  if (g_signalled) return 0;
  Display* d = display_.get();

  gui_ = std::make_unique<X11GuiThread>(d, [this](XEvent& e) { OnEvent(e); });
  g_wake_fd = gui_->wake_fd();

  StartSlideshow();
  Loop();
  Close();
  if (options_.report_frame_rate) ReportFrameRate();
  return 0;
}

void Run::Loop() {
  const int64_t end_at = options_.run_ms != 0 ? NowMs() + options_.run_ms : 0;
  while (!closing_) {
    int64_t wait = kIdleWaitMs;
    const int64_t now = NowMs();
    if (timer_on_) wait = std::clamp<int64_t>(deadline_ - now, 0, kIdleWaitMs);
    if (resized_at_) wait = std::min<int64_t>(wait, std::max<int64_t>(*resized_at_ + kResizeSettleMs - now, 0));
    gui_->Service(static_cast<int>(wait));
    if (g_signalled || window_gone_ || (end_at != 0 && NowMs() >= end_at)) break;
    if (closing_) break;
    if (timer_on_ && NowMs() >= deadline_) {
      // A periodic timer, as SetTimer's: it fires again an interval later.
      deadline_ = NowMs() + std::max<uint32_t>(interval_, 1);
      slideshow_->TimerTimer();
    }
    if (resized_at_ && NowMs() >= *resized_at_ + kResizeSettleMs) {
      resized_at_.reset();
      Restart();
    }
    if (options_.report_every != 0) ReportTransitions();
  }
}

// For measurements over a long run: a line every so many transitions.
void Run::ReportTransitions() {
  const uint64_t ended = transitions_before_ + (slideshow_ ? slideshow_->transitions_ended() : 0);
  if (ended < next_report_) return;
  next_report_ = ended - ended % options_.report_every + options_.report_every;
  Say() << ended << " transitions" << std::endl;
}

// A new size for the one window of a hack or of --window: the slideshow
// starts again at that size over the same payload, with the background drawn
// at the new size and the clips' panels placed on it.
void Run::Restart() {
  RunWindow& w = windows_->primary();
  XWindowAttributes a{};
  {
    ErrorTrap trap(display_.get());
    if (XGetWindowAttributes(display_.get(), w.window, &a) == 0 || trap.Failed()) return;
  }
  if (a.width <= 0 || a.height <= 0 || (a.width == w.area.width && a.height == w.area.height)) return;
  // An exit asked for during the transition ends the run, new size or not.
  if (StopTransitionRequested()) {
    closing_ = true;
    return;
  }
  if (slideshow_) {
    slideshow_->Stop();
    transitions_before_ += slideshow_->transitions_ended();
    slideshow_.reset();
  }
  timer_on_ = false;
  w.area.width = a.width;
  w.area.height = a.height;
  run_.background_bitmap =
      BuildBackground(a.width, a.height, run_.payload.header, run_.background_picture ? &*run_.background_picture : nullptr);
  if (media_) media_->SetScreenSize(a.width, a.height);
  StartSlideshow();
}

void Run::Close() {
  RequestStopTransition();
  timer_on_ = false;
  // However the run ended, the device stops before the run's files go.
  if (media_) media_->Stop();
  Display* d = display_.get();
  if (StandAlone()) windows_->Ungrab();
  windows_->Unmap();
  XSync(d, False);
  // The exit link (or the builder page after F1) once the user has ended a
  // full-screen run; a run ended from outside opens nothing.
  const std::string& link = run_.payload.extra[ExtraString::kExitlink];
  if (StandAlone() && ended_by_input_ && !link.empty()) OpenWebAddressPosix(link);
  if (slideshow_) slideshow_->Stop();
  for (const RunWindow& w : windows_->all()) {
    if (w.surface) {
      const auto& intervals = w.surface->frame_intervals();
      frame_intervals_.insert(frame_intervals_.end(), intervals.begin(), intervals.end());
    }
  }
  slideshow_.reset();
}

void Run::ReportFrameRate() {
  const bool shm = windows_->primary().surface && windows_->primary().surface->shm_in_use();
  Say() << "frame intervals through " << (shm ? "MIT-SHM" : "XPutImage") << ": ";
  const IntervalStats s = SummarizeIntervals(frame_intervals_);
  if (s.count == 0) {
    err_ << "no transition frames\n";
    return;
  }
  err_ << s.count << " frames, median " << s.median << " ms, p90 " << s.p90 << " ms, mean " << s.mean << " ms ("
       << 1000.0 / s.mean << " frames per second)\n";
}

void Run::OnEvent(XEvent& event) {
  switch (event.type) {
    case Expose:
      if (RunWindow* w = windows_->Find(event.xexpose.window); w && w->surface) {
        w->surface->Repaint(Rect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                 event.xexpose.y + event.xexpose.height});
      }
      return;
    case DestroyNotify:
      if (windows_->Find(event.xdestroywindow.window) != nullptr) window_gone_ = true;
      return;
    case ConfigureNotify:
      if (!StandAlone() && event.xconfigure.window == windows_->primary().window &&
          (event.xconfigure.width != windows_->primary().area.width ||
           event.xconfigure.height != windows_->primary().area.height)) {
        resized_at_ = NowMs();
      }
      return;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == windows_->delete_window()) closing_ = true;
      return;
    default:
      break;
  }
  if (!StandAlone()) return;
  switch (event.type) {
    case KeyPress:
    case KeyRelease: {
      if (event.type == KeyPress) {
        held_keys_.Pressed(event.xkey.keycode);
      } else if (!held_keys_.Released(event.xkey.keycode)) {
        return;
      }
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      const uint64_t vk = key == XK_F1 ? msg::kVkF1 : key == XK_F2 ? msg::kVkF2 : 0;
      DeactivateScrSaver(event.type == KeyPress ? msg::kKeyDown : msg::kKeyUp, vk, {});
      return;
    }
    case ButtonPress: {
      // Wheel steps (buttons 4 to 7) are no clicks.
      constexpr uint32_t kButtons[] = {0, msg::kLButtonDown, msg::kMButtonDown, msg::kRButtonDown};
      if (event.xbutton.button >= 1 && event.xbutton.button <= 3) {
        DeactivateScrSaver(kButtons[event.xbutton.button], 0, {});
      }
      return;
    }
    case MotionNotify:
      DeactivateScrSaver(msg::kMouseMove, 0, ScreenPoint{event.xmotion.x_root, event.xmotion.y_root});
      return;
    default:
      return;
  }
}

void Run::DeactivateScrSaver(uint32_t message, uint64_t wparam, ScreenPoint cursor) {
  const PayloadHeader& h = run_.payload.header;
  FilterState state;
  state.exit = {h.exit_mouse_move, h.exit_mouse_button, h.exit_keyboard};
  state.start_point = start_point_;
  // The pointer is always read in root coordinates, as on a Windows system
  // of several monitors.
  state.multi_monitor = true;
  state.suspended = suspended_;
  FilterMessage m;
  m.message = message;
  m.wparam = wparam;
  m.cursor = cursor;
  const ExitDecision d = DecideExit(state, m);
  // F2's wallpaper command is a Windows one: here the key does nothing.
  if (d.open_builder_page) run_.payload.extra[ExtraString::kExitlink] = BuilderPageAddress();
  if (d.end_run) ended_by_input_ = true;
  lf::FinishScreenSaver(d.end_run, *this);
}

void Run::SetTimerInterval(uint32_t ms) {
  interval_ = ms;
  if (timer_on_) deadline_ = NowMs() + std::max<uint32_t>(ms, 1);
}

void Run::EnableTimer(bool on) {
  if (on && !timer_on_) deadline_ = NowMs() + std::max<uint32_t>(interval_, 1);
  timer_on_ = on;
}

void Run::Suspend() {
  suspended_ = true;
  EnableTimer(false);
}

void Run::Resume() {
  EnableTimer(true);
  suspended_ = false;
}

void Run::StopMedia() {
  // With no transition running the windows close right after this.
  if (!TransitionRunning()) {
    windows_->Unmap();
    XFlush(display_.get());
  }
  if (media_) media_->Stop();
}

}  // namespace

int PlayOnX11(const PlayerOptions& options, std::ostream& err) {
  Run run(options, err);
  return run.Exec();
}

}  // namespace lf::x11
