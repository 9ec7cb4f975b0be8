// A small Windows program of the end-to-end tests: it plays the host of the
// display settings' preview and looks at the player's windows from outside,
// printing what it finds as "name=value" lines.
//
//   lf_e2e_probe preview <saver> <handle argument>  host a preview and end it
//   lf_e2e_probe window <title>                    a top-level window's geometry
//   lf_e2e_probe close <title>                     click its close box
//   lf_e2e_probe cursor <x> <y>                    put the pointer there
//   lf_e2e_probe cover <r> <g> <b> <seconds>       a screen-covering window in
//                                                  one colour, as a desktop
//   lf_e2e_probe capture <x> <y>                   a pixel of the desktop as a
//                                                  capture of it sees it
//   lf_e2e_probe monitors                          the monitors' rectangles

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the thread's messages for `ms` milliseconds or until `done` holds.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

struct Found {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectProcessWindows(HWND w, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == found->pid) found->windows.push_back(w);
  return TRUE;
}

// The saver's visible top-level windows.
std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
  Found found{pid, {}};
  EnumWindows(CollectProcessWindows, reinterpret_cast<LPARAM>(&found));
  std::vector<HWND> visible;
  for (HWND w : found.windows) {
    if (IsWindowVisible(w)) visible.push_back(w);
  }
  return visible;
}

std::vector<HWND> ChildWindowsOf(HWND parent, DWORD pid) {
  Found found{pid, {}};
  EnumChildWindows(parent, CollectProcessWindows, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

int Preview(const std::string& saver, const std::string& handle_arg) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LfPreviewHost";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RegisterClassA(&wc);
  const HWND host = CreateWindowExA(0, wc.lpszClassName, "Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                    400, 300, nullptr, nullptr, wc.hInstance, nullptr);
  // The monitor picture of the display settings: a child window.
  const HWND monitor = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30, 152,
                                       112, host, nullptr, wc.hInstance, nullptr);
  std::string arg = handle_arg;
  if (arg == "MONITOR") arg = std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(monitor)));
  std::string command = "\"" + saver + "\" /p " + arg;
  std::printf("command=%s\n", command.c_str());

  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("error=cannot start the saver (%lu)\n", GetLastError());
    return 2;
  }
  const auto exited = [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; };

  int status = 0;
  if (handle_arg == "MONITOR") {
    std::vector<HWND> children;
    PumpUntil(15000, [&] {
      children = ChildWindowsOf(monitor, pi.dwProcessId);
      return !children.empty() || exited();
    });
    std::printf("children=%zu\n", children.size());
    if (children.empty()) {
      status = 1;
    } else {
      const HWND child = children.front();
      PumpUntil(1000, [] { return false; });  // let the saver finish shaping its window
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(HWND_DESKTOP, monitor, reinterpret_cast<POINT*>(&r), 2);
      std::printf("child_rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
      std::printf("child_style_child=%d\n", (GetWindowLongA(child, GWL_STYLE) & WS_CHILD) ? 1 : 0);
      std::printf("child_parent_is_monitor=%d\n", GetParent(child) == monitor ? 1 : 0);
    }
    // The display settings close: the preview's parent goes away.
    DestroyWindow(host);
    const DWORD destroyed_at = GetTickCount();
    const bool ended = PumpUntil(10000, exited);
    std::printf("ended_after_destroy=%d\n", ended ? 1 : 0);
    if (ended) std::printf("end_ms=%lu\n", GetTickCount() - destroyed_at);
    if (!ended) status = 1;
  } else {
    std::vector<HWND> tops;
    PumpUntil(15000, [&] {
      tops = TopLevelWindowsOf(pi.dwProcessId);
      return !tops.empty() || exited();
    });
    PumpUntil(1000, [] { return false; });
    std::printf("top_level=%zu\n", tops.size());
    std::printf("children=%zu\n", ChildWindowsOf(monitor, pi.dwProcessId).size());
    for (HWND w : tops) {
      std::printf("top_style_child=%d\n", (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? 1 : 0);
      PostMessageA(w, WM_CLOSE, 0, 0);
    }
    DestroyWindow(host);
    if (!PumpUntil(10000, exited)) {
      TerminateProcess(pi.hProcess, 1);
      std::printf("ended=0\n");
    } else {
      std::printf("ended=1\n");
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return status;
}

int WindowInfo(const std::string& title) {
  const HWND w = FindWindowA(nullptr, title.c_str());
  if (w == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  RECT r{}, c{};
  GetWindowRect(w, &r);
  GetClientRect(w, &c);
  MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT*>(&c), 2);
  const LONG ex = GetWindowLongA(w, GWL_EXSTYLE);
  std::printf("found=1\n");
  std::printf("visible=%d\n", IsWindowVisible(w) ? 1 : 0);
  std::printf("window_rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  std::printf("client_rect=%ld,%ld,%ld,%ld\n", c.left, c.top, c.right, c.bottom);
  std::printf("topmost=%d\n", (ex & WS_EX_TOPMOST) ? 1 : 0);
  std::printf("caption=%d\n", (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION ? 1 : 0);
  std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return 0;
}

int Close(const std::string& title) {
  const HWND w = FindWindowA(nullptr, title.c_str());
  if (w == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  std::printf("found=1\n");
  return 0;
}

// Wine learns where the X pointer is only from events of its own windows; a
// pointer moved from outside while none was under it leaves a stale position
// that a starting program would read. Moving it through Wine keeps both in step.
int Cursor(int x, int y) {
  const bool moved = SetCursorPos(x, y) != FALSE;
  POINT p{};
  GetCursorPos(&p);
  std::printf("moved=%d\ncursor=%ld,%ld\n", moved ? 1 : 0, p.x, p.y);
  return moved ? 0 : 1;
}

// Stands in for what the desktop shows: one colour over the whole primary
// screen, until `seconds` have passed.
int Cover(int red, int green, int blue, int seconds) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LfDesktopCover";
  wc.hbrBackground = CreateSolidBrush(RGB(red, green, blue));
  RegisterClassA(&wc);
  const HWND cover = CreateWindowExA(0, wc.lpszClassName, "Desktop cover", WS_POPUP | WS_VISIBLE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                     wc.hInstance, nullptr);
  if (cover == nullptr) return 1;
  UpdateWindow(cover);
  PumpUntil(300, [] { return false; });
  std::printf("shown=1\n");
  std::fflush(stdout);
  PumpUntil(static_cast<DWORD>(seconds) * 1000, [] { return false; });
  DestroyWindow(cover);
  return 0;
}

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, LPRECT r, LPARAM count) {
  std::printf("monitor%d=%ld,%ld,%ld,%ld\n", (*reinterpret_cast<int*>(count))++, r->left, r->top, r->right, r->bottom);
  return TRUE;
}

int Monitors() {
  int count = 0;
  EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, reinterpret_cast<LPARAM>(&count));
  std::printf("monitors=%d\n", count);
  return 0;
}

// One pixel of the desktop, read the way the player captures it.
int Capture(int x, int y) {
  const HWND desktop = GetDesktopWindow();
  const HDC screen = GetWindowDC(desktop);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
  const COLORREF c = GetPixel(memory, 0, 0);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(desktop, screen);
  std::printf("pixel=%d,%d,%d\n", GetRValue(c), GetGValue(c), GetBValue(c));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "preview") return Preview(args[1], args[2]);
  if (args.size() == 2 && args[0] == "window") return WindowInfo(args[1]);
  if (args.size() == 2 && args[0] == "close") return Close(args[1]);
  if (args.size() == 3 && args[0] == "cursor") return Cursor(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
  if (args.size() == 5 && args[0] == "cover") {
    return Cover(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                 std::atoi(args[4].c_str()));
  }
  if (args.size() == 1 && args[0] == "monitors") return Monitors();
  if (args.size() == 3 && args[0] == "capture") return Capture(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
  std::fprintf(stderr,
               "usage: lf_e2e_probe preview <saver> MONITOR|<argument> | window <title> | close <title> | cursor <x> <y>"
               " | cover <r> <g> <b> <seconds> | capture <x> <y> | monitors\n");
  return 2;
}
