/*
 * Hosts every mode in one window: Build makes the window, the configuration panel and its Close
 * button, then hands the window to the ScreenSaver mode controller. Through the HostForm setters
 * the controller shapes the window, and through one of three callbacks it sets the flags that
 * FormCreate branches on. A full-screen run reads the payload, installs a message hook that feeds
 * DeactivateScrSaver, opens a window on a second monitor and starts the slideshow. A preview loads
 * one picture and watches its parent, and configuration uses the panel prepared by its callback.
 * Closing always takes the same path: WM_CLOSE runs FormClose, DestroyWindow follows, and
 * OnDestroyed ends the application.
 */
#include "host/win32/saver_window.h"

#include <algorithm>
#include <exception>

#include "config/settings.h"
#include "host/links.h"
#include "host/win32/application.h"
#include "host/win32/display.h"
#include "host/win32/shell_open.h"
#include "media/preview_picture.h"
#include "platform/random.h"
#include "platform/win32/registry_store.h"

namespace lf::win32 {
namespace {

// The two timer ids must differ, because WM_TIMER tells the slideshow tick from the parent check
// only by this id.
constexpr UINT_PTR kSlideshowTimer = 1;
constexpr UINT_PTR kParentWatchTimer = 2;
// How often a preview looks whether its parent window still exists.
constexpr UINT kParentWatchMs = 250;

// The Close button of the configuration panel, in 96-DPI pixels below the
// banner strip.
constexpr RECT kCloseButton{418, 263, 418 + 75, 263 + 25};
// The height is in 96-DPI units and is scaled to the window's DPI. CreateFontA receives it
// negated, which asks for the character height rather than the cell height.
constexpr int kFontHeight = 11;

// Gathers the monitors' rectangles in the system's order (a callback of the
// system's calling convention, which a lambda does not have on 32-bit x86).
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT r, LPARAM list) {
  // The list argument is the vector that CreateSecondForm passes as LPARAM. Returning TRUE keeps
  // the enumeration going over every monitor.
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
  return TRUE;
}

// The box has no owner and forces itself to the foreground, so it still appears while the saver
// window is hidden or being destroyed.
void ShowErrorBox(const std::string& text, const std::string& caption) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

// The Close button is a child of this panel, so its clicks would stop here. Forwarding WM_COMMAND
// and WM_NOTIFY lets SaverWindow::HandleMessage see kCloseButtonId. Returning 1 from the erase
// tells the system the background is done.
LRESULT Panel::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      return SendMessageA(GetParent(hwnd()), message, wparam, lparam);
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return Window::HandleMessage(message, wparam, lparam);
  }
}

// The default erase is skipped, and WM_PAINT draws the surface into the invalid rectangle with
// colour value 0, the slot where the main window passes run_.window_color.
LRESULT BitmapWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd(), &ps);
      RECT r{};
      GetClientRect(hwnd(), &r);
      PaintSurface(dc, ps.rcPaint, r, surface_, 0);
      EndPaint(hwnd(), &ps);
      return 0;
    }
    default:
      return Window::HandleMessage(message, wparam, lparam);
  }
}

SaverWindow::SaverWindow(Application& app, std::vector<std::string> args, std::filesystem::path program)
    : app_(app), args_(std::move(args)), program_(std::move(program)) {}

SaverWindow::~SaverWindow() {
  // The mode controller's undo steps run before the window goes.
  screen_saver_.reset();
  // font_ belongs to this window; LayoutConfigBox creates it and replaces it on every layout.
  if (font_ != nullptr) DeleteObject(font_);
}

void SaverWindow::Build() {
  // The design: a sizeable window owned by the application's window.
  Create(0, "Screen Saver", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
         CW_USEDEFAULT, app_.window());
  // This records the design size and converts it to a window size for the current DPI.
  SetClientSize(kDesignClientWidth, kDesignClientHeight);

  const UINT dpi = WindowDpi(hwnd());
  cfg_box_.Create(WS_EX_CONTROLPARENT, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, Scale(PanelState::kWidth, dpi),
                  Scale(PanelState::kHeight, dpi), hwnd());
  // The button starts with zero size and stays that way until LayoutConfigBox places it, which
  // happens only in configuration mode.
  close_button_ = CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                                  0, 0, cfg_box_.hwnd(), reinterpret_cast<HMENU>(kCloseButtonId),
                                  GetModuleHandleA(nullptr), nullptr);

  ScreenSaverOptions options;
  options.configuration_box_style = ConfigBoxStyle::kPanel;
  options.configuration_box_panel = cfg_box_.hwnd();
  options.configuration_box_message = "Lumaframer screen saver";
  ScreenSaverEvents events;
  events.preview_active = [this] { ScreenSaverPreviewActive(); };
  events.main_saver_active = [this] { ScreenSaverMainSaverActive(); };
  events.config_box_active = [this] { ScreenSaverConfigBoxActive(); };
  // Loaded is where the controller shapes the window and fires one of the three events above. The
  // flags FormCreate reads are therefore set before it runs, and an exception from Loaded leaves
  // Build.
  screen_saver_ = std::make_unique<ScreenSaver>(app_, *this, args_, options, events);
  screen_saver_->Loaded();

  // Only FormCreate is guarded: its error goes into a box and the window stays, to be shown by
  // ShowMain.
  try {
    FormCreate();
  } catch (const std::exception& e) {
    ShowErrorBox(e.what(), app_.title());
  } catch (...) {
    ShowErrorBox("Unknown error", app_.title());
  }
}

std::vector<HWND> SaverWindow::panels() const { return {cfg_box_.hwnd()}; }

// Replacing the whole style with WS_POPUP drops the caption and the border. SWP_FRAMECHANGED makes
// the system recompute the frame now instead of at the next resize.
void SaverWindow::SetBorderless() {
  SetWindowLongA(hwnd(), GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void SaverWindow::SetDialogFrame() {
  // There is no WS_THICKFRAME and no maximize box, so the dialog cannot be resized.
  SetWindowLongA(hwnd(), GWL_STYLE, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN);
  SetWindowLongA(hwnd(), GWL_EXSTYLE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void SaverWindow::SetClientSize(int width, int height) {
  client_design_ = SIZE{width, height};
  const UINT dpi = WindowDpi(hwnd());
  const SIZE size = WindowSizeForClient(hwnd(), Scale(width, dpi), Scale(height, dpi));
  SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Mode events -------------------------------------------------------------

void SaverWindow::ScreenSaverMainSaverActive() { saver_active_ = true; }

// A preview sets both flags, so FormCreate tests saver_active_ && !preview_active_ to recognise a
// full-screen run.
void SaverWindow::ScreenSaverPreviewActive() {
  preview_active_ = true;
  ScreenSaverMainSaverActive();
}

void SaverWindow::ScreenSaverConfigBoxActive() {
  // On failure, ReadData has already shown the message and ended the application.
  if (!ReadData(true)) return;
  const PayloadHeader& h = run_.payload.header;
  const ExtraData& extra = run_.payload.extra;
  PanelPayloadInfo info;
  // The panel is only told whether each address is present; the text itself is not passed.
  info.has_website = !extra[ExtraString::kWebsite].empty();
  info.has_banner_link = !extra[ExtraString::kBannerlink].empty();
  info.banner_size = h.banner_size;
  info.music_count = h.music_count;
  info.hide_general = h.hide_general_tab;
  info.hide_position = h.hide_position_tab;
  info.hide_effects = h.hide_effects_tab;
  info.hide_sound = h.hide_sound_tab;
  info.hide_behavior = h.hide_behavior_tab;
  panel_.PrepareFor(info);
  // Without the banner strip the window loses its height.
  SetClientSize(panel_.client_width(), panel_.client_height());
  LayoutConfigBox();
  app_.SetDialogWindow(hwnd());
}

// Runs for configuration and after each DPI change. The Close button sits below the banner strip:
// with controls_top 60, its top is 60 + 263 = 323 in 96-DPI units before scaling.
void SaverWindow::LayoutConfigBox() {
  const UINT dpi = WindowDpi(hwnd());
  SetWindowPos(cfg_box_.hwnd(), nullptr, 0, 0, Scale(panel_.client_width(), dpi),
               Scale(panel_.client_height(), dpi), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  const int top = panel_.controls_top();
  SetWindowPos(close_button_, nullptr, Scale(kCloseButton.left, dpi), Scale(top + kCloseButton.top, dpi),
               Scale(kCloseButton.right - kCloseButton.left, dpi), Scale(kCloseButton.bottom - kCloseButton.top, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The font is recreated at the new DPI, and the old one is deleted first so each layout leaves
  // only one font alive.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = CreateFontA(-Scale(kFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  SendMessageA(close_button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

// --- Creation ----------------------------------------------------------------

void SaverWindow::FormCreate() {
  // No taskbar button for the run.
  SetWindowLongA(app_.window(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  // The primary screen's size. ReadData uses it as the client size of a maximized window, which is
  // not yet shown at full size, and WM_PAINT draws it before a slideshow exists.
  frame_.SetSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

  if (saver_active_ && !preview_active_) {
    CreateFullScreen();
  } else if (preview_active_) {
    // A preview always has a window colour of 0, whatever the payload says.
    run_.window_color = 0;
    LoadPreviewImage();
    WatchPreviewParent();
  }
  // Configuration and password change: the panel was prepared by the mode
  // event; the transition preview arrives with the dialog's controls.
}

void SaverWindow::CreateFullScreen() {
  skip_transition_ = true;
  ProcessRandom().SeedFromClock();
  // A failed read returns before the hook and the windows exist, so nothing else of the run
  // starts.
  if (!ReadData(false)) {
    app_.Terminate();
    return;
  }
  // From here on, every message goes through DeactivateScrSaver. filter_installed_ lets FormHide
  // remove the hook exactly once.
  app_.SetMessageHook([this](const MSG& m) { DeactivateScrSaver(m); });
  filter_installed_ = true;

  CreateSecondForm();

  // The playlist starts here, unless muted, once the music arrives.
  ShowFirstItem();
  // Later loads never start from the desktop.
  run_.payload.header.desktop_start = false;
}

class SaverWindow::ShowHost final : public SlideshowHost {
 public:
  explicit ShowHost(SaverWindow& window) : window_(window) {}
  // Stores the interval for the next EnableSlideshowTimer. An interval of 0 is passed to SetTimer
  // as 1.
  void SetTimerInterval(uint32_t ms) override {
    window_.timer_interval_ = ms;
    // A running timer starts its new interval from now.
    if (window_.timer_enabled_) SetTimer(window_.hwnd(), kSlideshowTimer, ms == 0 ? 1 : ms, nullptr);
  }
  void EnableTimer(bool on) override { window_.EnableSlideshowTimer(on); }
  // The window is passed as its private RunEndActions base, which only code inside the class can
  // convert to.
  void FinishScreenSaver() override { lf::FinishScreenSaver(true, static_cast<RunEndActions&>(window_)); }
  void CaptureDesktop(Bitmap32& frame) override { win32::CaptureDesktop(frame); }

 private:
  SaverWindow& window_;
};

// The first item, the preparation of the next one and the slideshow timer.
// The slideshow presents onto the windows' surfaces, which keep what the
// windows show and repaint it.
void SaverWindow::ShowFirstItem() {
  // gui_, the surface and show_host_ must exist before the Slideshow, which receives references to
  // them. engine_ points into slideshow_ and is valid only while slideshow_ lives.
  gui_.emplace();
  main_surface_.Attach(hwnd());
  main_surface_.SetSize(frame_.width(), frame_.height());
  show_host_ = std::make_unique<ShowHost>(*this);
  SlideshowSetup setup;
  setup.program = program_;
  setup.payload = &run_.payload;
  setup.background = &run_.background_bitmap;
  // A run without a separate background picture passes a null pointer.
  setup.background_picture = run_.background_picture ? &*run_.background_picture : nullptr;
  setup.frame_width = run_.background_bitmap.width();
  setup.frame_height = run_.background_bitmap.height();
  setup.main_display = &main_surface_;
  setup.second_display = second_form_ ? &second_form_->surface() : nullptr;
  slideshow_ = std::make_unique<Slideshow>(*show_host_, setup, *gui_, DefaultClock(), ProcessRandom());
  engine_ = &slideshow_->engine();
  slideshow_->Start();
  // Both windows repaint now so that WM_PAINT switches to the surface path.
  InvalidateRect(hwnd(), nullptr, FALSE);
  if (second_form_) InvalidateRect(second_form_->hwnd(), nullptr, FALSE);
}

void SaverWindow::CreateSecondForm() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  multi_monitor_ = monitors.size() > 1;
  if (!multi_monitor_) return;
  // Only the second rectangle in enumeration order gets a window; any further monitors stay
  // uncovered. SW_SHOWNA shows it without taking the activation from the main window.
  const RECT& r = monitors[1];
  second_form_ = std::make_unique<BitmapWindow>();
  second_form_->Create(WS_EX_TOOLWINDOW, app_.title(), WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       app_.window());
  second_form_->surface().Attach(second_form_->hwnd());
  second_form_->surface().SetSize(r.right - r.left, r.bottom - r.top);
  ShowWindow(second_form_->hwnd(), SW_SHOWNA);
}

bool SaverWindow::ReadData(bool preview_only) {
  RegistryStore registry;
  ReadDataContext context;
  context.program = program_;
  context.store = &registry;
  context.panel = &panel_;
  context.random = &ProcessRandom();
  RECT client{};
  GetClientRect(hwnd(), &client);
  // Before ShowMain a maximized window still has its design size, so the screen size in frame_
  // stands in for the client area.
  context.client_width = state_ == State::kMaximized ? frame_.width() : client.right;
  context.client_height = state_ == State::kMaximized ? frame_.height() : client.bottom;
  // Only a full run needs the temporary folder. Temp throws when the folder cannot be made.
  if (!preview_only) context.temp = &Temp();
  context.set_title = [this](const std::string& title) {
    app_.SetTitle(title);
    SetWindowTextA(hwnd(), title.c_str());
  };
  if (lf::ReadData(preview_only, context, run_)) {
    if (!preview_only) {
      // A hand-edited Seconds may exceed the longest timer the system keeps.
      const int64_t ms = int64_t{run_.payload.header.seconds} * 1000;
      timer_interval_ = static_cast<UINT>(std::min<int64_t>(ms, USER_TIMER_MAXIMUM));
    }
    return true;
  }
  // The cursor may have been hidden for the run, so it is shown before the message box.
  ShowCursor(TRUE);
  MessageBoxA(nullptr, kReadDataFailureText, app_.title().c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  app_.Terminate();
  return false;
}

void SaverWindow::LoadPreviewImage() {
  // An empty result leaves preview_picture_ empty, and WM_PAINT then fills the preview with colour
  // 0.
  preview_picture_ = LoadPreviewPicture(program_, Temp());
  InvalidateRect(hwnd(), nullptr, FALSE);
}

// Nothing in the preview protocol ends a preview: the process watches its
// parent and ends with it, instead of staying behind after every visit of
// the display settings.
void SaverWindow::WatchPreviewParent() {
  // The timer starts only when the controller reports a parent; WM_TIMER checks that parent with
  // IsWindow.
  if (screen_saver_ && screen_saver_->preview_parent() != nullptr) {
    SetTimer(hwnd(), kParentWatchTimer, kParentWatchMs, nullptr);
  }
}

const TempFolder& SaverWindow::Temp() {
  // The folder is made on the first call and reused by every later one.
  if (!temp_) temp_.emplace();
  return *temp_;
}

// --- Showing, hiding, closing ------------------------------------------------

void SaverWindow::ShowMain() {
  const HWND w = hwnd();
  if (w == nullptr) return;
  FormShow();
  // An embedded preview is a child window and is shown without taking the activation.
  if (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) {
    ShowWindow(w, SW_SHOWNA);
  } else if (state_ == State::kMaximized) {
    // Full screen: the whole primary monitor, in its real pixels.
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    // This picks the monitor the window lies on most; the primary monitor is used only when the
    // window touches none.
    GetMonitorInfoA(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT& r = mi.rcMonitor;
    SetWindowPos(w, stay_on_top_ ? HWND_TOPMOST : HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW);
    SetForegroundWindow(w);
  } else if (state_ == State::kMinimized) {
    ShowWindow(w, SW_SHOWMINNOACTIVE);
  } else {
    if (centred_) {
      RECT r{};
      GetWindowRect(w, &r);
      const int width = r.right - r.left, height = r.bottom - r.top;
      // The window is centred on the primary screen. A width of 640 on a 1920-pixel screen gives x
      // = 640.
      const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
      SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    // The focus goes to Close only when the configuration panel is visible, so that Enter and Esc
    // work at once.
    if (close_button_ != nullptr && IsWindowVisible(cfg_box_.hwnd())) SetFocus(close_button_);
  }
}

void SaverWindow::FormShow() {
  // DecideExit measures mouse movement from this point.
  GetCursorPos(&start_point_);
}

void SaverWindow::FormHide() {
  if (filter_installed_) app_.ClearMessageHook();
  filter_installed_ = false;
}

void SaverWindow::FormClose() {
  stop_transition_ = true;
  // The slideshow and its timer stop first, then the hook goes. Releasing the controller runs its
  // undo steps before the settings are saved or the exit address is opened.
  if (engine_ != nullptr) engine_->RequestStop();
  EnableSlideshowTimer(false);
  ShowWindow(hwnd(), SW_HIDE);
  FormHide();
  ShowCursor(TRUE);
  screen_saver_.reset();
  if (!preview_active_) {
    if (saver_active_) {
      const std::string& link = run_.payload.extra[ExtraString::kExitlink];
      if (!link.empty()) OpenWebAddress(nullptr, link, SW_SHOWNORMAL);
    } else if (!app_.terminated()) {
      // Closing the dialog always saves; a store that refuses is no reason
      // to keep the dialog open.
      try {
        RegistryStore registry;
        SaveSettings(registry, run_.payload.extra[ExtraString::kTitle], panel_.ToSettings());
      } catch (...) {
      }
    }
  }
  if (saver_active_) {
    try {
      // A transition still running ends without its last frame, and the
      // preparation of the next item, before the surfaces and the item
      // table go. The slideshow object itself goes with the window: this
      // may run inside its transition's completion handler.
      if (slideshow_) slideshow_->Stop();
      run_.background_bitmap.Clear();
      run_.background_picture.reset();
      run_.payload.images.clear();
      second_form_.reset();
    } catch (...) {
    }
  }
}

// Destroying the main window ends the application, whichever mode it was in.
void SaverWindow::OnDestroyed() { app_.Terminate(); }

// --- Exit handling -----------------------------------------------------------

void SaverWindow::DeactivateScrSaver(const MSG& m) {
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
  // The message's coordinates are relative to the window that received it, so with several
  // monitors the screen position is read instead.
  if (m.message == WM_MOUSEMOVE && multi_monitor_) {
    POINT p{};
    GetCursorPos(&p);
    fm.cursor = {p.x, p.y};
  }
  const ExitDecision d = DecideExit(state, fm);
  // FormClose opens this address on the way out, because it reads kExitlink when the run ends.
  if (d.open_builder_page) run_.payload.extra[ExtraString::kExitlink] = BuilderPageAddress();
  if (d.set_wallpaper) SetCurrentImageAsWallpaper();
  // FinishScreenSaver decides from end_run whether the run really ends, calling back through
  // RunEndActions.
  FinishScreenSaver(d.end_run, *this);
}

// F2: the picture on screen becomes the desktop wallpaper. The command
// arrives with the media; until then F2 only keeps the run going.
void SaverWindow::SetCurrentImageAsWallpaper() {}

void SaverWindow::Suspend() {
  // The flag is set before the timer stops, and Resume clears it only after the timer restarts.
  suspended_ = true;
  EnableSlideshowTimer(false);
}

void SaverWindow::Resume() {
  EnableSlideshowTimer(true);
  suspended_ = false;
}

// Once FormClose has released the controller, no password is asked for.
bool SaverWindow::VerifyPassword() { return screen_saver_ ? screen_saver_->VerifyPassword() : true; }

void SaverWindow::CloseWindow() {
  // closing_ keeps a second request from running FormClose again. SendMessageA runs FormClose and
  // DestroyWindow before it returns.
  if (closing_ || hwnd() == nullptr) return;
  closing_ = true;
  SendMessageA(hwnd(), WM_CLOSE, 0, 0);
}

void SaverWindow::StopTransitionWithoutFinalFrame() {
  stop_transition_ = true;
  if (engine_ != nullptr) {
    engine_->RequestStop();
    engine_->SetSkipFinalFrame();
  }
}

void SaverWindow::EnableSlideshowTimer(bool on) {
  // Repeated calls with the same value do nothing, so SetTimer and KillTimer stay paired.
  if (on == timer_enabled_ || hwnd() == nullptr) return;
  timer_enabled_ = on;
  if (on) {
    SetTimer(hwnd(), kSlideshowTimer, timer_interval_ == 0 ? 1 : timer_interval_, nullptr);
  } else {
    KillTimer(hwnd(), kSlideshowTimer);
  }
}

void SaverWindow::TimerTimer() {
  // A pending stop request ends the run at the next tick instead of advancing the slideshow.
  if (StopTransitionRequested()) {
    FinishScreenSaver(true, *this);
    return;
  }
  if (slideshow_) slideshow_->TimerTimer();
}

// --- Messages ----------------------------------------------------------------

LRESULT SaverWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd(), &ps);
      RECT client{};
      GetClientRect(hwnd(), &client);
      if (preview_active_) {
        if (preview_picture_) {
          // The stretch is recomputed only when the client size changes; otherwise the cached
          // frame is reused.
          if (preview_frame_.width() != client.right || preview_frame_.height() != client.bottom) {
            preview_frame_ = StretchPreview(*preview_picture_, client.right, client.bottom);
          }
          BlitRect(dc, preview_frame_, preview_frame_.bounds());
        } else {
          FillWithColor(dc, client, 0);
        }
      } else if (saver_active_) {
        if (slideshow_) {
          PaintSurface(dc, ps.rcPaint, client, main_surface_, run_.window_color);
        } else {
          // Before a slideshow exists, a full run fills the background colour and then draws
          // frame_ at the top-left.
          FillWithColor(dc, client, run_.window_color);
          BlitRect(dc, frame_, frame_.bounds());
        }
      } else {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      }
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kSlideshowTimer) TimerTimer();
      // The close is posted rather than sent, so it runs after this handler has returned.
      if (wparam == kParentWatchTimer && screen_saver_ && !IsWindow(screen_saver_->preview_parent())) {
        KillTimer(hwnd(), kParentWatchTimer);
        PostMessageA(hwnd(), WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_COMMAND:
      // The Close button, Enter and Esc.
      if (LOWORD(wparam) == kCloseButtonId || LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        SendMessageA(hwnd(), WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      // FormClose must run while the window and its children still exist; DestroyWindow then leads
      // to OnDestroyed.
      FormClose();
      DestroyWindow(hwnd());
      return 0;
    case WM_DPICHANGED: {
      const auto* r = reinterpret_cast<const RECT*>(lparam);
      // Only the dialog adopts the suggested rectangle and lays out again; a full-screen window
      // keeps its size.
      if (!saver_active_) {
        SetWindowPos(hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        LayoutConfigBox();
      }
      return 0;
    }
    default:
      break;
  }
  return Window::HandleMessage(message, wparam, lparam);
}

}  // namespace lf::win32
