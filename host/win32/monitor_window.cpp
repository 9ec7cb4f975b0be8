#include "host/win32/monitor_window.h"

#include "host/win32/display.h"

namespace lf::win32 {
namespace {

// A callback of the system's calling convention, which a lambda does not
// have on 32-bit x86.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT r, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
  return TRUE;
}

}  // namespace

std::vector<RECT> MonitorRects() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

MonitorWindow::MonitorWindow(const RECT& monitor, const std::string& title, HWND owner) {
  const int width = monitor.right - monitor.left, height = monitor.bottom - monitor.top;
  Create(WS_EX_TOOLWINDOW, title, WS_POPUP, monitor.left, monitor.top, width, height, owner);
  surface_.Attach(hwnd());
  surface_.SetSize(width, height);
  ShowWindow(hwnd(), SW_SHOWNA);
}

// The surface paints everything.
bool MonitorWindow::OnEraseBackground(HDC) { return true; }

void MonitorWindow::OnPaint(HDC dc, const RECT& dirty) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  PaintSurface(dc, dirty, client, surface_, 0);
}

}  // namespace lf::win32
