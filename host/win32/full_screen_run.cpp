#include "host/win32/full_screen_run.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "base/random.h"
#include "host/links.h"
#include "host/win32/application.h"
#include "host/win32/display.h"
#include "host/win32/shell_open.h"
#include "media/wallpaper.h"
#include "media/win32/desktop_wallpaper_win32.h"

namespace lf::win32 {
namespace {

constexpr UINT_PTR kSlideshowTimer = 1;
// The transitions the run has ended, on the main window for whoever
// measures a long run from outside (the soak).
constexpr char kTransitionsProperty[] = "Lumaframer.Transitions";

}  // namespace

// What the slideshow asks of the window: its timer, the end of the run, the
// desktop.
class FullScreenRun::ShowHost final : public SlideshowHost {
 public:
  explicit ShowHost(FullScreenRun& run) : run_(run) {}
  void SetTimerInterval(uint32_t ms) override { run_.SetTimerInterval(ms); }
  void EnableTimer(bool on) override { run_.EnableSlideshowTimer(on); }
  void FinishScreenSaver() override { lf::FinishScreenSaver(true, static_cast<RunEndActions&>(run_)); }
  void CaptureDesktop(Bitmap32& frame) override { CaptureMonitorDesktop(0, frame); }
  void CaptureMonitorDesktop(size_t monitor, Bitmap32& frame) override {
    // Without a monitor list, the primary screen's size from the origin.
    const RECT part = monitor < run_.monitors_.size() ? run_.monitors_[monitor]
                                                      : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    win32::CaptureDesktop(frame, part);
  }

 private:
  FullScreenRun& run_;
};

// What the media ask of the window: the slideshow's side of a clip, and the
// taskbar.
class FullScreenRun::MediaHostOfRun final : public MediaHost {
 public:
  explicit MediaHostOfRun(FullScreenRun& run) : run_(run) {}
  bool VideoPlaying() override { return run_.slideshow_ && run_.slideshow_->video_playing(); }
  void ClipEnded() override {
    if (run_.slideshow_) run_.slideshow_->ClipEnded();
  }
  void ShowTaskbar(bool shown) override {
    if (const HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr)) ShowWindow(taskbar, shown ? SW_SHOWNA : SW_HIDE);
  }

 private:
  FullScreenRun& run_;
};

FullScreenRun::FullScreenRun(Application& app, std::vector<std::string> args, std::filesystem::path program)
    : SaverForm(app, std::move(args), std::move(program)) {}

FullScreenRun::~FullScreenRun() {
  // The slideshow's worker presents through the GUI thread object: it goes first.
  slideshow_.reset();
  // The device closes before the run's folder with its files goes.
  media_.reset();
  player_.reset();
}

void FullScreenRun::FormCreate() {
  ProcessRandom().SeedFromClock();
  if (!ReadRunData(false, nullptr, run_)) return;
  // A hand-edited Seconds may exceed the longest timer the system keeps.
  const int64_t ms = int64_t{run_.payload.header.seconds} * 1000;
  timer_interval_ = static_cast<UINT>(std::min<int64_t>(ms, USER_TIMER_MAXIMUM));

  app().SetMessageHook([this](const MSG& m) { DeactivateScrSaver(m); });
  filter_installed_ = true;
  CreateMonitorForms();
  StartMedia();
  ShowFirstItem();
}

// The player, the panel for clips, and the playlist unless muted.
void FullScreenRun::StartMedia() {
  panel_display_ = std::make_unique<PanelDisplay>(hwnd());
  player_ = std::make_unique<MciPlayer>(hwnd());
  media_host_ = std::make_unique<MediaHostOfRun>(*this);
  RunMediaSetup setup;
  setup.program = program();
  setup.payload = &run_.payload;
  setup.temp = &Temp();
  setup.screen_width = GetSystemMetrics(SM_CXSCREEN);
  setup.screen_height = GetSystemMetrics(SM_CYSCREEN);
  media_ = std::make_unique<RunMedia>(setup, *player_, *panel_display_, *media_host_, ProcessRandom());
  media_->StartPlaylist();
}

void FullScreenRun::CreateMonitorForms() {
  monitors_ = MonitorRects();
  multi_monitor_ = monitors_.size() > 1;
  for (size_t i = 1; i < monitors_.size(); ++i) {
    monitor_forms_.push_back(std::make_unique<MonitorWindow>(monitors_[i], app().title(), app().window()));
  }
}

void FullScreenRun::HideWindows() {
  ShowWindow(hwnd(), SW_HIDE);
  for (const auto& form : monitor_forms_) ShowWindow(form->hwnd(), SW_HIDE);
}

// The first item, the preparation of the next one and the slideshow timer.
// The slideshow presents onto the windows' surfaces, which keep what the
// windows show and repaint it.
void FullScreenRun::ShowFirstItem() {
  gui_.emplace();
  main_surface_.Attach(hwnd());
  main_surface_.SetSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  show_host_ = std::make_unique<ShowHost>(*this);
  SlideshowSetup setup;
  setup.program = program();
  setup.payload = &run_.payload;
  setup.background = &run_.background_bitmap;
  setup.background_picture = run_.background_picture ? &*run_.background_picture : nullptr;
  setup.frame_width = run_.background_bitmap.width();
  setup.frame_height = run_.background_bitmap.height();
  setup.main_dpi = static_cast<int32_t>(WindowDpi(hwnd()));
  setup.main_display = &main_surface_;
  for (const auto& form : monitor_forms_) {
    const DisplaySurface& surface = form->surface();
    setup.other_displays.push_back(SlideshowDisplay{&form->surface(), surface.picture().width(),
                                                    surface.picture().height(),
                                                    static_cast<int32_t>(WindowDpi(form->hwnd()))});
  }
  setup.clips = media_.get();
  slideshow_ = std::make_unique<Slideshow>(*show_host_, setup, *gui_, DefaultClock(), ProcessRandom());
  // An exit asked for before the slideshow existed still holds.
  if (stop_transition_) slideshow_->engine().RequestStop();
  slideshow_->Start();
  InvalidateRect(hwnd(), nullptr, FALSE);
  for (const auto& form : monitor_forms_) InvalidateRect(form->hwnd(), nullptr, FALSE);
}

void FullScreenRun::FormShow() { GetCursorPos(&start_point_); }

void FullScreenRun::FormHide() {
  if (filter_installed_) app().ClearMessageHook();
  filter_installed_ = false;
}

void FullScreenRun::FormClose() {
  RemovePropA(hwnd(), kTransitionsProperty);
  RequestStopTransition();
  EnableSlideshowTimer(false);
  HideWindows();
  FormHide();
  ShowCursor(TRUE);
  ReleaseScreenSaver();
  // However the window came to close, the device stops before the run's
  // files go; then the current track's file.
  if (media_) {
    media_->StopMedia();
    media_->DeleteTrackFile();
  }
  const std::string& link = run_.payload.extra[ExtraString::kExitlink];
  if (!link.empty()) OpenWebAddress(nullptr, link, SW_SHOWNORMAL);
  try {
    // A transition still running ends without its last frame, and the
    // preparation of the next item, before the surfaces and the item
    // table go. The slideshow object itself goes with the window: this
    // may run inside its transition's completion handler.
    if (slideshow_) slideshow_->Stop();
    run_.background_bitmap.Clear();
    run_.background_picture.reset();
    run_.payload.images.clear();
    monitor_forms_.clear();
  } catch (const std::exception&) {
    // Releasing is best effort; the process ends next.
  }
}

// --- Painting ----------------------------------------------------------------

// The surface paints everything, the window colour only beyond its picture.
bool FullScreenRun::OnEraseBackground(HDC) { return true; }

void FullScreenRun::OnPaint(HDC dc, const RECT& dirty) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  PaintSurface(dc, dirty, client, main_surface_, run_.window_color);
}

// --- Exit handling -----------------------------------------------------------

void FullScreenRun::DeactivateScrSaver(const MSG& m) {
  const PayloadHeader& h = run_.payload.header;
  FilterState state;
  state.exit = {h.exit_mouse_move, h.exit_mouse_button, h.exit_keyboard};
  state.start_point = {start_point_.x, start_point_.y};
  state.multi_monitor = multi_monitor_;
  state.suspended = suspended_;
  FilterMessage fm;
  fm.message = m.message;
  fm.wparam = m.wParam;
  fm.lparam = static_cast<uint64_t>(m.lParam);
  if (m.message == WM_MOUSEMOVE && multi_monitor_) {
    POINT p{};
    GetCursorPos(&p);
    fm.cursor = {p.x, p.y};
  }
  const ExitDecision d = DecideExit(state, fm);
  if (d.open_builder_page) run_.payload.extra[ExtraString::kExitlink] = BuilderPageAddress();
  if (d.set_wallpaper) SetCurrentImageAsWallpaper();
  FinishScreenSaver(d.end_run, *this);
}

// F2: the picture on screen becomes the desktop wallpaper; nothing while a
// clip is shown. The run goes on. A failure is told on the screen, where the
// notice was, until the next item: a message box would open behind the
// topmost windows, with the pointer hidden, and its own message loop would
// pass no input to the exit filter, so that nothing but Alt+F4 ended the run.
void FullScreenRun::SetCurrentImageAsWallpaper() {
  const int32_t index = slideshow_ ? slideshow_->caption_index() : -1;
  if (index < 0) return;
  std::string failure;
  try {
    ShowWallpaperNotice(kSettingWallpaperText);
    const std::filesystem::path file = WallpaperFolder() / kWallpaperFileName;
    WriteWallpaperFile(program(), run_.payload, static_cast<size_t>(index), Temp(), file);
    RegistryDesktopWallpaper desktop;
    desktop.SetWallpaper(file, WallpaperValuesFor(WallpaperStyleFor(run_.payload.header.stretch), 0, 0));
    return;
  } catch (const std::bad_alloc&) {
    failure = "Out of memory";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  try {
    ShowWallpaperNotice(WallpaperFailureText(failure));
  } catch (const std::bad_alloc&) {
    // Too little memory even for the notice: the run goes on without it.
  }
}

void FullScreenRun::ShowWallpaperNotice(std::string_view message) {
  TextRenderer text;
  const Bitmap32 notice = WallpaperNotice(text, message);
  const Rect at{kWallpaperNoticeX, kWallpaperNoticeY, kWallpaperNoticeX + notice.width(),
                kWallpaperNoticeY + notice.height()};
  main_surface_.Present(notice, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, notice.bounds(), at, 0});
  UpdateWindow(hwnd());
}

bool FullScreenRun::TransitionRunning() { return slideshow_ && slideshow_->engine().transition_running(); }

bool FullScreenRun::StopTransitionRequested() {
  return slideshow_ ? slideshow_->engine().stop_transition() : stop_transition_;
}

void FullScreenRun::Suspend() {
  suspended_ = true;
  EnableSlideshowTimer(false);
}

void FullScreenRun::Resume() {
  EnableSlideshowTimer(true);
  suspended_ = false;
}

bool FullScreenRun::VerifyPassword() { return screen_saver() ? screen_saver()->VerifyPassword() : true; }

void FullScreenRun::StopMedia() {
  // With no transition running the window closes right after this: the
  // screen clears first, as closing a playing device takes a while.
  if (!TransitionRunning()) HideWindows();
  if (media_) media_->StopMedia();
}

void FullScreenRun::CloseWindow() {
  if (closing_ || hwnd() == nullptr) return;
  closing_ = true;
  SendMessageA(hwnd(), WM_CLOSE, 0, 0);
}

void FullScreenRun::SetSkipFinalFrame() {
  if (slideshow_) slideshow_->engine().SetSkipFinalFrame();
}

void FullScreenRun::RequestStopTransition() {
  stop_transition_ = true;
  if (slideshow_) slideshow_->engine().RequestStop();
}

// --- The slideshow timer -----------------------------------------------------

void FullScreenRun::EnableSlideshowTimer(bool on) {
  if (on == timer_enabled_ || hwnd() == nullptr) return;
  timer_enabled_ = on;
  if (on) {
    SetTimer(hwnd(), kSlideshowTimer, timer_interval_ == 0 ? 1 : timer_interval_, nullptr);
  } else {
    KillTimer(hwnd(), kSlideshowTimer);
  }
}

void FullScreenRun::SetTimerInterval(UINT ms) {
  timer_interval_ = ms;
  // A running timer starts its new interval from now.
  if (timer_enabled_) SetTimer(hwnd(), kSlideshowTimer, ms == 0 ? 1 : ms, nullptr);
}

void FullScreenRun::OnTimer(UINT_PTR id) {
  if (id != kSlideshowTimer || !slideshow_) return;
  slideshow_->TimerTimer();
  SetPropA(hwnd(), kTransitionsProperty,
           reinterpret_cast<HANDLE>(static_cast<uintptr_t>(slideshow_->transitions_ended())));
}

// --- The media player's completion -------------------------------------------

LRESULT FullScreenRun::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != MM_MCINOTIFY) return SaverForm::OnMessage(message, wparam, lparam);
  if (player_ && media_ && player_->OnNotify(wparam, lparam)) media_->MPlayNotify();
  return 0;
}

}  // namespace lf::win32
