/*
 * Lists the monitors with the primary first and builds the window that covers one monitor with a
 * display surface of the monitor's size, painted in black beyond the picture.
 */
#include "host/win32/monitor_window.h"

#include "host/win32/display.h"

namespace lf::win32 {
namespace {

// A callback of the system's calling convention, which a lambda does not
// have on 32-bit x86.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT r, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // If GetMonitorInfoA fails, the monitor counts as not primary and is appended.
  const bool primary = GetMonitorInfoA(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  auto& monitors = *reinterpret_cast<std::vector<RECT>*>(list);
  // Inserting the primary at the front puts it first whatever the enumeration order: A, P, B gives
  // P, A, B.
  monitors.insert(primary ? monitors.begin() : monitors.end(), *r);
  return TRUE;
}

}  // namespace

std::vector<RECT> MonitorRects() {
  std::vector<RECT> monitors;
  // The list's address travels in the LPARAM, and the callback returns TRUE so that every monitor
  // is enumerated.
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

MonitorWindow::MonitorWindow(const RECT& monitor, const std::string& title, HWND owner) {
  const int width = monitor.right - monitor.left, height = monitor.bottom - monitor.top;
  Create(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, title, WS_POPUP, monitor.left, monitor.top, width, height, owner);
  surface_.Attach(hwnd());
  // The surface matches the monitor's pixels: a monitor from (1920,0) to (3200,1024) gives 1280 by
  // 1024.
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
