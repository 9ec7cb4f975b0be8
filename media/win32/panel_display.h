#pragma once
// PanelDisplay: the borderless black child window of the main window that
// a clip is drawn in. It takes no input (disabled), so keys and clicks stay
// with the main window.

#include <windows.h>

#include "media/media_device.h"
#include "platform/win32/window.h"

namespace lf::win32 {

class PanelDisplay final : public Window, public VideoPanel {
 public:
  // A hidden child of `parent`, whose client area starts at the screen's
  // top left (a full-screen window).
  explicit PanelDisplay(HWND parent);

  void Place(const Rect& r) override;
  void Show(bool visible) override;
  void Enable(bool enabled) override;
  Rect ClientRect() const override;
  void* native_handle() const override { return hwnd(); }

 protected:
  bool OnEraseBackground(HDC dc) override;
};

}  // namespace lf::win32
