#pragma once
// The banner picture of the configuration panel: the payload's banner,
// centred in its frame at the dialog's scale, or an empty frame. With a
// banner link it has the hand cursor, and a click opens the link.

#include <windows.h>

#include <functional>
#include <optional>

#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "platform/win32/window.h"

namespace lf::win32 {

class BannerStrip final : public Window {
 public:
  void SetPicture(std::optional<Picture> picture);
  // A click, or Enter or Space once Tab has reached it, opens the link;
  // null for a banner without one.
  void SetClick(std::function<void()> on_click);

 protected:
  void OnPaint(HDC dc, const RECT& dirty) override;
  bool OnEraseBackground(HDC) override { return true; }
  bool OnSetCursor(HWND under, int hit_test) override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The strip at the window's size and DPI, made again when either changes.
  const Bitmap32& Composed();

  std::optional<Picture> picture_;
  std::function<void()> on_click_;
  Bitmap32 composed_;
  UINT composed_dpi_ = 0;
};

}  // namespace lf::win32
