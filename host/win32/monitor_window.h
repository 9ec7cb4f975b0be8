#pragma once
// The borderless window that covers one of the other monitors during a
// full-screen run and shows its display surface at its top left.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_display_surface.h"
#include "platform/win32/window.h"

namespace lf::win32 {

class MonitorWindow final : public Window {
 public:
  // Covers `monitor` (screen coordinates) on top, owned by `owner`, and shows
  // itself without taking the activation.
  MonitorWindow(const RECT& monitor, const std::string& title, HWND owner);

  DisplaySurface& surface() { return surface_; }

 protected:
  bool OnEraseBackground(HDC dc) override;
  void OnPaint(HDC dc, const RECT& dirty) override;

 private:
  DisplaySurface surface_;
};

// The monitors' rectangles in the system's order, the primary moved first.
std::vector<RECT> MonitorRects();

}  // namespace lf::win32
