/*
 * Paints the configuration panel's banner from a cached bitmap, composed by ComposeBanner at the
 * window's client size and DPI over the opaque button-face colour. The cache is rebuilt when the
 * size or DPI differs from what it was made at. SetPicture and system colour changes clear it, so
 * the next paint composes it again. SetClick decides whether the strip acts as a link. With a
 * handler it is a tab stop, shows the hand cursor and a focus rectangle, and answers clicks, Enter
 * and Space. Messages it does not consume go on to Window::OnMessage.
 */
#include "dialog/win32/banner_strip.h"

#include "config/banner.h"
#include "platform/win32/win32_display_surface.h"

namespace lf::win32 {

// The picture may be set before the window exists, so invalidation waits for a handle; the cleared
// cache is rebuilt on the next paint.
void BannerStrip::SetPicture(std::optional<Picture> picture) {
  picture_ = std::move(picture);
  composed_.Clear();
  if (hwnd() != nullptr) InvalidateRect(hwnd(), nullptr, FALSE);
}

const Bitmap32& BannerStrip::Composed() {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const UINT dpi = WindowDpi(hwnd());
  // Any change of client size or DPI, or a cleared cache, leads to a fresh composition before
  // painting.
  if (composed_.width() != client.right || composed_.height() != client.bottom || composed_dpi_ != dpi) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    composed_ = ComposeBanner(picture_ ? &*picture_ : nullptr, client.right, client.bottom, dpi,
                              Argb(255, GetRValue(face), GetGValue(face), GetBValue(face)));
    composed_dpi_ = dpi;
  }
  return composed_;
}

void BannerStrip::SetClick(std::function<void()> on_click) {
  on_click_ = std::move(on_click);
  // A banner that opens a link is reached with Tab like the other links.
  if (hwnd() == nullptr) return;
  const LONG style = GetWindowLongA(hwnd(), GWL_STYLE);
  SetWindowLongA(hwnd(), GWL_STYLE, on_click_ ? style | WS_TABSTOP : style & ~static_cast<LONG>(WS_TABSTOP));
}

void BannerStrip::OnPaint(HDC dc, const RECT& dirty) {
  const Bitmap32& strip = Composed();
  if (strip.empty()) return;
  // Only the part of the dirty rectangle that lies on the composed bitmap is copied.
  BlitRect(dc, strip, Intersect(strip.bounds(), Rect{dirty.left, dirty.top, dirty.right, dirty.bottom}));
  if (GetFocus() == hwnd()) {
    RECT r{};
    GetClientRect(hwnd(), &r);
    DrawFocusRect(dc, &r);
  }
}

bool BannerStrip::OnSetCursor(HWND under, int hit_test) {
  if (!on_click_ || under != hwnd() || hit_test != HTCLIENT) return false;
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  return true;
}

LRESULT BannerStrip::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONUP && on_click_) {
    // Coordinates are signed, so a release left or above the window gives negative values, and the
    // PtInRect test keeps such a release from opening the link.
    const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (PtInRect(&client, p)) on_click_();
    return 0;
  }
  // The picture is centred, so a new size moves all of it and the whole strip is repainted.
  if (message == WM_SIZE) InvalidateRect(hwnd(), nullptr, FALSE);
  if (on_click_) {
    switch (message) {
      // Claiming Enter keeps the dialog from pressing its default button, so the WM_KEYDOWN case
      // below receives it.
      case WM_GETDLGCODE:
        if (lparam != 0 && reinterpret_cast<const MSG*>(lparam)->message == WM_KEYDOWN &&
            reinterpret_cast<const MSG*>(lparam)->wParam == VK_RETURN) {
          return DLGC_WANTMESSAGE;
        }
        break;
      case WM_KEYDOWN:
        if (wparam == VK_RETURN || wparam == VK_SPACE) {
          on_click_();
          return 0;
        }
        break;
      // A click also takes the focus, so the keyboard continues from the banner.
      case WM_LBUTTONDOWN:
        SetFocus(hwnd());
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // Repainting adds or removes the focus rectangle drawn by OnPaint.
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
      default:
        break;
    }
  }
  if (message == WM_SYSCOLORCHANGE) {
    // The frame around the picture has the face colour.
    composed_.Clear();
    InvalidateRect(hwnd(), nullptr, FALSE);
  }
  return Window::OnMessage(message, wparam, lparam);
}

}  // namespace lf::win32
