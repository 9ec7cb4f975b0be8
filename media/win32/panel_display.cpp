/*
 * Maps each VideoPanel call to one Win32 call on hwnd() and paints the background black.
 */
#include "media/win32/panel_display.h"

namespace lf::win32 {

PanelDisplay::PanelDisplay(HWND parent) {
  // Zero-sized at 0, 0 and without WS_VISIBLE, so it stays hidden until Place and Show.
  Create(0, "", WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED, 0, 0, 0, 0, parent);
}

void PanelDisplay::Place(const Rect& r) {
  // SWP_NOACTIVATE here and SW_SHOWNA below leave activation with the main window.
  SetWindowPos(hwnd(), HWND_TOP, r.left, r.top, r.width(), r.height(), SWP_NOACTIVATE);
}

void PanelDisplay::Show(bool visible) { ShowWindow(hwnd(), visible ? SW_SHOWNA : SW_HIDE); }

void PanelDisplay::Enable(bool enabled) { EnableWindow(hwnd(), enabled ? TRUE : FALSE); }

Rect PanelDisplay::ClientRect() const {
  RECT r{};
  GetClientRect(hwnd(), &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

// Black wherever the clip does not draw.
bool PanelDisplay::OnEraseBackground(HDC dc) {
  RECT r{};
  GetClientRect(hwnd(), &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Returning true reports the background as erased.
  return true;
}

}  // namespace lf::win32
