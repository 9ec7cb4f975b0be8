/*
 * Implements the window wrapper. One window class is registered on the first Create, and a static
 * procedure ties each HWND to its Window object through GWLP_USERDATA, then routes messages
 * through Dispatch to the virtual handlers. The object gets its handle at WM_NCCREATE, before
 * CreateWindowExA returns, and loses it at WM_NCDESTROY, after which OnDestroyed runs. Exceptions
 * thrown by handlers stop in the procedure and go, as text, to the reporter or to a message box.
 * The DPI helpers look up newer user32 functions at run time and fall back to older calls when
 * they are absent.
 */
#include "platform/win32/window.h"

#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace lf::win32 {
namespace {

// The program's icon at the size the system asks for with the two metrics;
// null in a program without one.
HICON LoadProgramIcon(int width_metric, int height_metric) {
  // Loads the icon resource from the executable's own module at the size the metrics give. It
  // returns null when the resource cannot be loaded, and a class with null icons leaves the choice
  // of icon to the system.
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIconId), IMAGE_ICON,
                                       GetSystemMetrics(width_metric), GetSystemMetrics(height_metric),
                                       LR_DEFAULTCOLOR));
}

void RegisterWindowClass(WNDPROC procedure) {
  // A function-local static, so the lambda runs once, on the first call, and its result is kept. A
  // failed registration is never retried, and every later Create throws. Only the procedure passed
  // on that first call is used.
  static const bool registered = [procedure] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // Double clicks arrive as WM_LBUTTONDBLCLK and the like only with this style.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Title bars, Alt+Tab and the taskbar take these.
    wc.hIcon = LoadProgramIcon(SM_CXICON, SM_CYICON);
    wc.hIconSm = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON);
    wc.lpszClassName = kWindowClassName;
    return RegisterClassExA(&wc) != 0;
  }();
  if (!registered) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassEx");
}

using DpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Returns null when user32 lacks the function, and every caller tests for that. The cast goes
// through void* to turn the FARPROC into the typed pointer.
template <typename Fn>
Fn User32Function(const char* name) {
  // Newer than the oldest systems the player starts on, so looked up at run time.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// Created on first use and empty until SetWindowErrorReporter stores a function.
WindowErrorReporter& ErrorReporter() {
  static WindowErrorReporter reporter;
  return reporter;
}

void ReportEscaped(const std::string& text) {
  // The reporter is copied before it is called, so a reporter that replaces itself during the call
  // still runs to the end.
  if (const WindowErrorReporter reporter = ErrorReporter()) {
    reporter(text);
  } else {
    MessageBoxA(nullptr, text.c_str(), "Lumaframer", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
}

}  // namespace

// Stores the new reporter and returns the old one. Passing an empty function brings back the
// message box.
WindowErrorReporter SetWindowErrorReporter(WindowErrorReporter reporter) {
  return std::exchange(ErrorReporter(), std::move(reporter));
}

Window::~Window() { Destroy(); }

void Window::Create(DWORD ex_style, const std::string& title, DWORD style, int x, int y, int width, int height,
                    HWND parent_or_owner, HMENU id_or_menu) {
  // Called on every Create; only the first call does any work.
  RegisterWindowClass(&Window::Procedure);
  // Passes this as the creation parameter. Procedure takes it at WM_NCCREATE and sets hwnd_ there,
  // so handlers already see the handle during creation.
  const HWND created = CreateWindowExA(ex_style, kWindowClassName, title.c_str(), style, x, y, width, height,
                                       parent_or_owner, id_or_menu, GetModuleHandleA(nullptr), this);
  if (created == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
  }
}

// hwnd_ is cleared by Procedure at WM_NCDESTROY, so a second call, or a call after the window is
// gone, does nothing. When called from ~Window, the messages it sends reach Window's own handlers,
// since the derived part is already destroyed.
void Window::Destroy() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void Window::OnPaint(HDC, const RECT&) {}

// The class sets no background brush.
bool Window::OnEraseBackground(HDC dc) {
  return DefWindowProcA(hwnd_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

void Window::OnTimer(UINT_PTR) {}

bool Window::OnCommand(int, int, HWND) { return false; }

bool Window::OnNotify(const NMHDR&, LRESULT&) { return false; }

void Window::OnControlScroll(HWND, int, bool) {}

bool Window::OnDrawItem(const DRAWITEMSTRUCT&) { return false; }

bool Window::OnMeasureItem(MEASUREITEMSTRUCT&) { return false; }

HBRUSH Window::OnControlColor(HDC, HWND) { return nullptr; }

bool Window::OnSetCursor(HWND, int) { return false; }

// Override to ask the user first or to hide the window instead.
void Window::OnClose() { DestroyWindow(hwnd_); }

// For example, a suggested {100, 100, 740, 580} moves the window to 100,100 at 640 x 480.
void Window::OnDpiChanged(UINT, const RECT& suggested) {
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd_, message, wparam, lparam);
}

// A typed handler that returns true ends the message with its answer. False leaves the switch and
// hands the message to OnMessage, so the system's default applies.
LRESULT Window::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd_, &ps);
      OnPaint(dc, ps.rcPaint);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // 1 tells the system that the background is done, so it does not erase it again.
      return OnEraseBackground(reinterpret_cast<HDC>(wparam)) ? 1 : 0;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wparam));
      return 0;
    case WM_COMMAND:
      // LOWORD is the id and HIWORD the notification code. lparam is the control, and it is null
      // for menus and accelerators.
      if (OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam))) return 0;
      break;
    case WM_NOTIFY: {
      LRESULT result = 0;
      // result starts at 0 for handlers that do not set it.
      if (OnNotify(*reinterpret_cast<const NMHDR*>(lparam), result)) return result;
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // From a control; a window's own scroll bars have no handle here.
      if (lparam == 0) break;
      // LOWORD(wparam) is the scroll code, such as SB_THUMBTRACK.
      OnControlScroll(reinterpret_cast<HWND>(lparam), LOWORD(wparam), message == WM_HSCROLL);
      return 0;
    case WM_DRAWITEM:
      // TRUE tells the system the item was drawn.
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_MEASUREITEM:
      if (OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // A non-null brush is the answer. Null falls through to OnMessage and the default colours.
      if (const HBRUSH brush = OnControlColor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_SETCURSOR:
      // The hit test is signed in LOWORD(lparam). The cast to short keeps HTERROR (-2) negative
      // rather than 65534.
      if (OnSetCursor(reinterpret_cast<HWND>(wparam), static_cast<short>(LOWORD(lparam)))) return TRUE;
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DPICHANGED:
      // HIWORD(wparam) is the new vertical DPI. lparam points at the rectangle the system
      // suggests.
      OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    default:
      break;
  }
  return OnMessage(message, wparam, lparam);
}

// GWLP_USERDATA holds the object from WM_NCCREATE to WM_NCDESTROY. Messages sent earlier in
// creation, such as WM_GETMINMAXINFO, go straight to DefWindowProcA.
LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr && message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
  // The report is made outside the handlers, which may be what ran out.
  std::string escaped;
  try {
    // WM_NCDESTROY is the window's last message. The pointer and hwnd_ are cleared, and
    // OnDestroyed runs, whether or not its handler throws.
    if (message == WM_NCDESTROY) {
      LRESULT result = 0;
      try {
        result = self->Dispatch(message, wparam, lparam);
      } catch (...) {
        // The window is gone either way: the object learns it, then the error travels on.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        self->OnDestroyed();
        // Rethrown so that the catches below report it after the object is detached.
        throw;
      }
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      self->OnDestroyed();
      return result;
    }
    return self->Dispatch(message, wparam, lparam);
  } catch (const std::bad_alloc&) {
    escaped = "Out of memory";
  } catch (const std::exception& e) {
    // Copying what() into a string can itself run out of memory.
    try {
      escaped = e.what();
    } catch (const std::bad_alloc&) {
      escaped = "Out of memory";
    }
  }
  ReportEscaped(escaped);
  // The message answers 0 once an error has been reported.
  return 0;
}

// Uses GetDpiForWindow when the system has it, the handle is non-null and the answer is non-zero.
// Otherwise it uses the screen's LOGPIXELSX, and 96 when there is no screen DC or the value is not
// positive.
UINT WindowDpi(HWND hwnd) {
  static const auto dpi_for_window = User32Function<DpiForWindowFn>("GetDpiForWindow");
  if (dpi_for_window != nullptr && hwnd != nullptr) {
    if (const UINT dpi = dpi_for_window(hwnd); dpi != 0) return dpi;
  }
  const HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// MulDiv rounds to the nearest value: Scale(10, 144) is 15, and Scale(7, 120) is 8.75, which
// becomes 9.
int Scale(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), 96); }

// Grows a rectangle at the origin by the borders and caption that the window's current styles add.
// FALSE means no menu bar is counted. The DPI-aware call is used when user32 has it.
SIZE WindowSizeForClient(HWND hwnd, int client_width, int client_height) {
  static const auto adjust_for_dpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  RECT r{0, 0, client_width, client_height};
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  if (adjust_for_dpi != nullptr) {
    adjust_for_dpi(&r, style, FALSE, ex_style, WindowDpi(hwnd));
  } else {
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
  }
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace lf::win32
