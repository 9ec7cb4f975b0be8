#include "platform/win32/win32_display_surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/lent_frame.h"

namespace lf::win32 {
namespace {

// A top-down 32-bit DIB `width` pixels wide and `height` rows high.
BITMAPINFO TopDownInfo(int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

void BlitRect(HDC dc, const Bitmap32& bitmap, Rect area) {
  const Rect r = Intersect(area, bitmap.bounds());
  if (r.empty()) return;
  // The rows of the rectangle as a DIB of their own, copied whole in height:
  // a top-down DIB's source origin is then unambiguous.
  const BITMAPINFO info = TopDownInfo(bitmap.width(), r.height());
  SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(r.width()), static_cast<DWORD>(r.height()), r.left, 0, 0,
                    static_cast<UINT>(r.height()), bitmap.row(r.top), &info, DIB_RGB_COLORS);
}

void DisplaySurface::SetSize(int32_t width, int32_t height) { picture_.SetSize(width, height); }

void DisplaySurface::Capture(Bitmap32& into) {
  CopyOrZero(into, picture_);
}

void DisplaySurface::Present(const Bitmap32& bitmap, const PresentInfo& info) {
  StretchNearest(picture_, info.dst, bitmap, info.src);
  Invalidate(info.dst);
}

Bitmap32* DisplaySurface::LendFrame() { return LendLike(lent_, picture_); }

void DisplaySurface::ShowLentFrame(const PresentInfo& info) {
  ShowLent(picture_, lent_, info);
  Invalidate(info.dst);
}

void DisplaySurface::Invalidate(Rect area) const {
  if (window_ == nullptr) return;
  const Rect r = Intersect(area, picture_.bounds());
  if (r.empty()) return;
  // The window repaints the rectangle from the kept picture as soon as its
  // thread is idle, which is while the worker draws its next frame: drawing
  // and putting on screen overlap instead of taking turns.
  const RECT rect{r.left, r.top, r.right, r.bottom};
  InvalidateRect(window_, &rect, FALSE);
}

void DisplaySurface::Paint(HDC dc, const RECT& area) const {
  BlitRect(dc, picture_, Rect{area.left, area.top, area.right, area.bottom});
}

void CaptureDesktop(Bitmap32& frame, const RECT& part) {
  const int32_t width = std::min<int32_t>(part.right - part.left, frame.width());
  const int32_t height = std::min<int32_t>(part.bottom - part.top, frame.height());
  if (width <= 0 || height <= 0) return;
  // The screen's device context spans every monitor, in screen coordinates.
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return;
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = TopDownInfo(width, height);
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory != nullptr && dib != nullptr && bits != nullptr) {
    const HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, screen, part.left, part.top, SRCCOPY);
    GdiFlush();
    const auto* src = static_cast<const Color32*>(bits);
    for (int32_t y = 0; y < height; ++y) {
      Color32* out = frame.row(y);
      const Color32* in = src + static_cast<ptrdiff_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) out[x] = in[x] | 0xFF000000u;
    }
    SelectObject(memory, old);
  }
  if (dib != nullptr) DeleteObject(dib);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace lf::win32
