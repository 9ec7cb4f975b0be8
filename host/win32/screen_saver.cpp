/*
 * Puts the host form into the shape of the mode named by the command line's mode letter, and
 * undoes the system changes when the controller is destroyed. Loaded checks the configuration
 * panel and, with auto_enable, calls ActivateMode, which dispatches to one of four Activate
 * methods. Each of these fires its before-event, applies the options that are switched on, then
 * fires its after-event. Main saver mode subclasses the form's window so the system's screen-saver
 * command is swallowed. Password setting and checking load system libraries by full path and call
 * their routines only when they are exported.
 */
#include "host/win32/screen_saver.h"

#include <commctrl.h>

#include "config/win32/registry_store.h"
#include "host/password.h"
#include "host/win32/application.h"

namespace lf::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x4C46;  // "LF"

// A library of the system folder, by its full path so that no other folder
// is searched.
HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  // On success GetSystemDirectoryA returns the length without the terminator; when the buffer is
  // too small it returns the size needed, so MAX_PATH or more means the folder was not written,
  // and 0 means failure.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::string path(folder, length);
  // The separator is added only when it is missing, so C:\Windows\System32 becomes
  // C:\Windows\System32\MPR.DLL.
  if (path.back() != '\\') path += '\\';
  path += name;
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own dependencies be looked
  // for in its folder first.
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Fn>
Fn LibraryFunction(HMODULE library, const char* name) {
  // GetProcAddress returns FARPROC; going through void* allows the cast to any function pointer
  // type. A missing export gives null, which each caller tests.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void SetScreenSaverRunning(bool running) {
  UINT old = 0;
  // The previous value written to old and the call's result are both ignored.
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &old, 0);
}

}  // namespace

ScreenSaver::ScreenSaver(Application& app, HostForm& host, std::vector<std::string> args,
                         ScreenSaverOptions options, ScreenSaverEvents events)
    : app_(app), host_(host), args_(std::move(args)), options_(std::move(options)), events_(std::move(events)) {}

// Each undo step tests the same option or mode letter that the matching Activate step tests.
ScreenSaver::~ScreenSaver() {
  UnhookWindowProc();
  if (mode_letter() == 'C') {
    if (const HWND display = FindWindowA(nullptr, kDisplayPropertiesCaption)) EnableWindow(display, TRUE);
  }
  if (options_.system_keys_disabled) SetScreenSaverRunning(false);
  if (options_.auto_mouse_hide) ShowCursor(TRUE);
}

void ScreenSaver::Fire(const std::function<void()>& event) {
  if (event) event();
}

void ScreenSaver::Loaded() {
  const HWND panel = options_.configuration_box_panel;
  // The panel counts only when it is a descendant of the host form; otherwise the style falls back
  // to the message box and the panel is cleared, so ActivateConfigBox takes its message-box
  // branch.
  const bool own_panel = panel != nullptr && IsChild(host_.hwnd(), panel);
  if (!own_panel) {
    options_.configuration_box_style = ConfigBoxStyle::kMessageDlg;
    options_.configuration_box_panel = nullptr;
  } else if (options_.auto_panel_hide) {
    ShowWindow(panel, SW_HIDE);
  }
  if (options_.auto_enable) ActivateMode();
}

void ScreenSaver::ActivateMode() {
  switch (ModeForLetter(mode_letter())) {
    case SaverMode::kPreview: ActivatePreview(); break;
    case SaverMode::kSaver: ActivateMainSaver(); break;
    case SaverMode::kPasswordChange: ActivatePasswordSet(); break;
    case SaverMode::kConfiguration: ActivateConfigBox(); break;
  }
}

// The application's own window, not one found by its caption: another
// program's window may carry the same title.
void ScreenSaver::HideApplicationWindow() { ShowWindow(app_.window(), SW_HIDE); }

void ScreenSaver::ActivatePreview() {
  Fire(events_.before_preview_active);
  if (options_.preview_window) {
    HideApplicationWindow();
    // A topmost tool window keeps the application's window off the taskbar.
    SetWindowLongA(app_.window(), GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    const auto handle = PreviewParent(args_);
    // The handle is a window of another process: it must be a window now.
    const HWND parent = handle ? reinterpret_cast<HWND>(static_cast<intptr_t>(*handle)) : nullptr;
    if (parent != nullptr && IsWindow(parent)) {
      const HWND form = host_.hwnd();
      // The parent's style, as a child (a pop-up child does not exist).
      const LONG style = (GetWindowLongA(parent, GWL_STYLE) & ~static_cast<LONG>(WS_POPUP)) | WS_CHILD | WS_DISABLED;
      // WS_CHILD is set before SetParent, the order a window becoming a child needs;
      // SWP_FRAMECHANGED below makes the new styles take effect.
      SetWindowLongA(form, GWL_STYLE, style);
      SetWindowLongA(form, GWL_EXSTYLE, GetWindowLongA(parent, GWL_EXSTYLE));
      SetParent(form, parent);
      host_.SetState(HostForm::State::kNormal);
      SetWindowPos(form, nullptr, 0, 0, kPreviewWidth, kPreviewHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      // Set only after success, so preview_parent() stays null when the handle was missing or not
      // a window.
      preview_parent_ = parent;
    }
  }
  Fire(events_.preview_active);
}

void ScreenSaver::ActivateMainSaver() {
  Fire(events_.before_main_saver_active);
  if (options_.main_screen_saver) {
    HideApplicationWindow();
    if (options_.system_keys_disabled) SetScreenSaverRunning(true);
    if (options_.auto_mouse_hide) ShowCursor(FALSE);
    if (options_.auto_maximize) host_.SetState(HostForm::State::kMaximized);
    if (options_.auto_border_less) host_.SetBorderless();
    if (options_.auto_on_top) host_.SetStayOnTop();
  }
  // The hook is installed even when main_screen_saver leaves the form's shape alone, so this mode
  // always swallows the screen-saver command.
  HookWindowProc();
  Fire(events_.main_saver_active);
}

void ScreenSaver::ActivateConfigBox() {
  Fire(events_.before_config_box_active);
  const bool letter_c = mode_letter() == 'C';
  if (options_.configuration_box) {
    if (options_.configuration_box_style == ConfigBoxStyle::kPanel) {
      const HWND panel = options_.configuration_box_panel;
      for (const HWND other : host_.panels()) {
        if (other != panel) ShowWindow(other, SW_HIDE);
      }
      SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
      RECT panel_rect{};
      GetClientRect(panel, &panel_rect);
      host_.SetState(HostForm::State::kNormal);
      host_.SetDialogFrame();
      // GetClientRect gives device pixels while SetClientSize takes 96-DPI pixels, so each side is
      // scaled by 96/dpi: a 300 by 200 panel at 144 DPI gives 200 by 133 (MulDiv rounds 133.3
      // down).
      const UINT dpi = WindowDpi(host_.hwnd());
      host_.SetClientSize(MulDiv(panel_rect.right, 96, static_cast<int>(dpi)),
                          MulDiv(panel_rect.bottom, 96, static_cast<int>(dpi)));
      host_.SetCentredOnScreen();
      if (letter_c) {
        if (const HWND display = FindWindowA(nullptr, kDisplayPropertiesCaption)) {
          EnableWindow(display, FALSE);
          SetForegroundWindow(display);
        }
      }
    } else {
      const HWND display = letter_c ? FindWindowA(nullptr, kDisplayPropertiesCaption) : nullptr;
      if (display != nullptr) EnableWindow(display, FALSE);
      host_.SetState(HostForm::State::kNormal);
      RECT r{};
      GetWindowRect(host_.hwnd(), &r);
      // The form is moved off the left of the screen by its own width plus 100, keeping its top,
      // so it stays out of sight behind the message box: a form 400 wide goes to x = -500.
      SetWindowPos(host_.hwnd(), nullptr, -(r.right - r.left) - 100, r.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // MessageBoxA blocks until it is dismissed; the null owner makes the box stand alone rather
      // than sit over the moved form.
      MessageBoxA(nullptr, options_.configuration_box_message.c_str(), app_.title().c_str(),
                  MB_OK | MB_ICONINFORMATION);
      Fire(events_.config_box_active);
      // The dialog is enabled and brought forward again before Terminate ends the run.
      if (display != nullptr) {
        EnableWindow(display, TRUE);
        SetForegroundWindow(display);
      }
      app_.Terminate();
      // Returning here skips the second firing of config_box_active at the end.
      return;
    }
  }
  Fire(events_.config_box_active);
}

void ScreenSaver::ActivatePasswordSet() {
  Fire(events_.before_password_set);
  if (options_.password_setting) {
    HideApplicationWindow();
    host_.SetState(HostForm::State::kMinimized);
    SetWindowLongA(app_.window(), GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // The asking window is the second argument when there is one; otherwise the routine gets null.
    const auto handle = args_.size() > 1 ? ParseWindowHandle(args_[1]) : std::nullopt;
    const HWND asking = handle ? reinterpret_cast<HWND>(static_cast<intptr_t>(*handle)) : nullptr;
    // Current systems have no such routine; the step then does nothing.
    if (const HMODULE mpr = LoadSystemLibrary("MPR.DLL")) {
      using ChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
      if (const auto change = LibraryFunction<ChangePasswordFn>(mpr, "PwdChangePasswordA")) {
        // The routine's result is not examined; password_set fires either way.
        change("SCRSAVE", asking, 0, 0);
      }
      FreeLibrary(mpr);
    }
  }
  Fire(events_.password_set);
  // The run ends here only with password_setting; otherwise the caller keeps control after the
  // event.
  if (options_.password_setting) app_.Terminate();
}

bool ScreenSaver::VerifyPassword() {
  // Taken first and later handed to the verify routine as its window.
  const HWND foreground = GetForegroundWindow();
  if (options_.auto_mouse_hide) ShowCursor(TRUE);
  // Any letter but S lets the run end at once.
  if (mode_letter() != 'S') return true;
  RegistryStore registry;
  if (!ScreenSaverPasswordWanted(registry.ReadKey("Control Panel\\Desktop"))) return true;
  // Current systems have no such library: the run may end.
  const HMODULE library = LoadSystemLibrary("PASSWORD.CPL");
  // Without the library the run ends unchecked, and a missing export also leaves ok true.
  if (library == nullptr) return true;
  bool ok = true;
  using VerifyFn = BOOL(WINAPI*)(HWND);
  if (const auto verify = LibraryFunction<VerifyFn>(library, "VerifyScreenSavePwd")) {
    ok = verify(foreground) != FALSE;
    // A refused password hides the pointer again, because the run goes on.
    if (!ok && options_.auto_mouse_hide) ShowCursor(FALSE);
  }
  FreeLibrary(library);
  return ok;
}

void ScreenSaver::HookWindowProc() {
  // hooked_ records whether SetWindowSubclass succeeded, so a second call cannot install the
  // subclass twice.
  if (hooked_) return;
  hooked_ = SetWindowSubclass(host_.hwnd(), &ScreenSaver::SaverWindowProc, kSubclassId,
                              reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

void ScreenSaver::UnhookWindowProc() {
  if (!hooked_) return;
  // RemoveWindowSubclass is skipped for a window that no longer exists; the flag is cleared either
  // way.
  if (IsWindow(host_.hwnd())) RemoveWindowSubclass(host_.hwnd(), &ScreenSaver::SaverWindowProc, kSubclassId);
  hooked_ = false;
}

// The system must not start a screen saver over the running one.
LRESULT CALLBACK ScreenSaver::SaverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR) {
  // The low four bits of wParam are used by the system, so they are masked off before comparing
  // with SC_SCREENSAVE. Returning 0 consumes the command; every other message goes on to the next
  // handler.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_SCREENSAVE) return 0;
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace lf::win32
