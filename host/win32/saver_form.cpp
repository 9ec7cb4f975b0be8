/*
 * The base of the player's windows. Build creates the design window and its contents, then the
 * ScreenSaver mode controller, and only then the subclass's FormCreate, with its errors shown in a
 * box. ShowMain shows the window by its state: a child, full screen on the primary monitor,
 * minimized, or normal and perhaps centred. Closing runs FormClose before the window is destroyed,
 * and that destruction ends the application's message loop. ReadRunData reads the payload through
 * the registry store, at the screen's or the client's size, and terminates the run when the read
 * fails.
 */
#include "host/win32/saver_form.h"

#include <exception>
#include <new>

#include "base/random.h"
#include "config/win32/registry_store.h"
#include "host/win32/application.h"

namespace lf::win32 {

SaverForm::SaverForm(Application& app, std::vector<std::string> args, std::filesystem::path program)
    : app_(app), args_(std::move(args)), program_(std::move(program)) {}

SaverForm::~SaverForm() {
  // The mode controller's undo steps run before the window goes.
  screen_saver_.reset();
}

void SaverForm::Build() {
  // The design: a sizeable window owned by the application's window.
  Create(0, "Screen Saver", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
         CW_USEDEFAULT, app_.window());
  // The design size is scaled by the window's DPI and turned into an outer size, so it needs the
  // window that Create has just made.
  SetClientSize(kDesignClientWidth, kDesignClientHeight);
  CreateContents();

  ScreenSaverOptions options;
  options.configuration_box_style = ConfigBoxStyle::kPanel;
  options.configuration_box_panel = ConfigurationPanel();
  options.configuration_box_message = "Lumaframer screen saver";
  ScreenSaverEvents events;
  events.preview_active = [this] { ModeActive(); };
  events.main_saver_active = [this] { ModeActive(); };
  events.config_box_active = [this] { ModeActive(); };
  screen_saver_ = std::make_unique<ScreenSaver>(app_, *this, args_, options, events);
  // An error of the mode's event escapes the window's creation.
  screen_saver_->Loaded();

  // As the class library does for an error that escapes a handler: the box,
  // and the handler's remaining steps skipped.
  try {
    // No taskbar button for the run.
    SetWindowLongA(app_.window(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    // FormCreate runs only after the mode controller exists, since the subclasses ask
    // screen_saver() for the preview parent and the password check.
    FormCreate();
  } catch (const std::bad_alloc&) {
    // A fixed text stands in for the implementation's what() of bad_alloc.
    ReportError("Out of memory");
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

std::vector<HWND> SaverForm::panels() const {
  // The configuration panel alone, or an empty list when there is no panel.
  if (const HWND panel = ConfigurationPanel()) return {panel};
  return {};
}

void SaverForm::SetBorderless() {
  // SWP_FRAMECHANGED makes the new style's frame take effect without moving, sizing or reordering
  // the window.
  SetWindowLongA(hwnd(), GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void SaverForm::SetDialogFrame() {
  SetWindowLongA(hwnd(), GWL_STYLE, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN);
  SetWindowLongA(hwnd(), GWL_EXSTYLE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void SaverForm::SetClientSize(int width, int height) {
  const UINT dpi = WindowDpi(hwnd());
  const SIZE size = WindowSizeForClient(hwnd(), Scale(width, dpi), Scale(height, dpi));
  SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaverForm::ShowMain() {
  const HWND w = hwnd();
  if (w == nullptr) return;
  FormShow();
  // A child window, the preview inside its host, is shown without taking the activation.
  if (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) {
    ShowWindow(w, SW_SHOWNA);
  } else if (state_ == State::kMaximized) {
    // Full screen: the whole primary monitor, in its real pixels.
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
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
      // Centred on the primary screen: a screen 1920 wide and a window 800 wide give x = 560.
      const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
      SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    Shown();
  }
}

void SaverForm::OnClose() {
  FormClose();
  DestroyWindow(hwnd());
}

// Only the dialog lays itself out again at another scale.
void SaverForm::OnDpiChanged(UINT, const RECT&) {}

// Any destruction of the form, however it closed, ends the run's message loop.
void SaverForm::OnDestroyed() { app_.Terminate(); }

const TempFolder& SaverForm::Temp() {
  // The temporary folder is made on first use and kept for the form's life.
  if (!temp_) temp_.emplace();
  return *temp_;
}

bool SaverForm::ReadRunData(bool preview_only, PanelState* panel, RunData& run) {
  RegistryStore registry;
  ReadDataContext context;
  context.program = program_;
  context.store = &registry;
  context.panel = panel;
  context.random = &ProcessRandom();
  RECT client{};
  GetClientRect(hwnd(), &client);
  const bool full_screen = state_ == State::kMaximized;
  // Full screen takes the primary screen's size; otherwise the client's size, whose left and top
  // are 0.
  context.client_width = full_screen ? GetSystemMetrics(SM_CXSCREEN) : client.right;
  context.client_height = full_screen ? GetSystemMetrics(SM_CYSCREEN) : client.bottom;
  context.set_title = [this](const std::string& title) {
    app_.SetTitle(title);
    SetWindowTextA(hwnd(), title.c_str());
  };
  bool ok = false;
  try {
    // A preview-only read gets no temporary folder, so none is made for it.
    if (!preview_only) context.temp = &Temp();
    ok = lf::ReadData(preview_only, context, run);
  } catch (const std::bad_alloc&) {
    ok = false;
  } catch (const std::exception&) {
    // The program file could not be opened, or no temporary folder made.
    ok = false;
  }
  if (!ok) ReportLoadFailure();
  return ok;
}

void SaverForm::ReportLoadFailure() {
  // The pointer is shown again, since a full-screen run may have hidden it, before the box asks
  // for a click.
  ShowCursor(TRUE);
  app_.ShowMessage(kReadDataFailureText, MB_OK | MB_ICONERROR);
  app_.Terminate();
}

void SaverForm::ReportError(const std::string& text) { app_.ShowMessage(text, MB_OK | MB_ICONERROR); }

}  // namespace lf::win32
