#include "platform/win32/win32_display_surface.h"

#include <algorithm>

#include "present/frame_bounds.h"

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

// About 2 MB of rows: small enough to stay in the cache between being made
// and being copied out, large enough that the calls per frame stay few.
constexpr int64_t kBandBytes = int64_t{2} << 20;

// `rows` rows of `bitmap` from `first` on, at (left, top) of `dc`.
void PutRows(HDC dc, const Bitmap32& bitmap, int32_t first, int32_t rows, int32_t left, int32_t top, int32_t width,
             int32_t src_left) {
  // The rows as a DIB of their own, copied whole in height: a top-down DIB's
  // source origin is then unambiguous.
  const BITMAPINFO info = TopDownInfo(bitmap.width(), rows);
  SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(width), static_cast<DWORD>(rows), src_left, 0, 0,
                    static_cast<UINT>(rows), bitmap.row(first), &info, DIB_RGB_COLORS);
}

}  // namespace

void BlitRect(HDC dc, const Bitmap32& bitmap, Rect area) {
  const Rect r = Intersect(area, bitmap.bounds());
  if (r.empty()) return;
  PutRows(dc, bitmap, r.top, r.height(), r.left, r.top, r.width(), r.left);
}

void DisplaySurface::SetSize(int32_t width, int32_t height) {
  composed_.reset();
  picture_.SetSize(width, height);
}

void DisplaySurface::Capture(Bitmap32& into) {
  SettleComposedFrame();
  CopyOrZero(into, picture_);
}

void DisplaySurface::Keep(const Bitmap32& bitmap, const PresentInfo& info) {
  // A present over the whole picture leaves nothing of the composed frame.
  if (Intersect(info.dst, picture_.bounds()) == picture_.bounds()) {
    composed_.reset();
  } else {
    SettleComposedFrame();
  }
  StretchNearest(picture_, info.dst, bitmap, info.src);
}

void DisplaySurface::Present(const Bitmap32& bitmap, const PresentInfo& info) {
  Keep(bitmap, info);
  Invalidate(info.dst);
}

void DisplaySurface::PresentFrame(std::span<const PresentCall> frame) {
  for (const PresentCall& call : frame) Keep(*call.bitmap, call.info);
  // The window's repaint covers the rectangle around everything it was asked
  // to repaint since the last one; asking once gives the same repaint.
  Invalidate(FrameBounds(frame, picture_.bounds()));
}

bool DisplaySurface::ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) {
  (void)info;
  if (recipe.bounds() != picture_.bounds()) return false;
  if (window_ == nullptr) {
    composed_.reset();
    recipe.MakeFrame(picture_);
    return true;
  }
  composed_ = recipe;
  const Rect whole = picture_.bounds();
  const HDC dc = GetDC(window_);
  if (dc != nullptr) {
    PaintComposed(dc, whole);
    ReleaseDC(window_, dc);
  }
  // Repaints asked for earlier would put the older picture over this frame.
  const RECT done{whole.left, whole.top, whole.right, whole.bottom};
  ValidateRect(window_, &done);
  return true;
}

void DisplaySurface::SettleComposedFrame() {
  if (!composed_) return;
  composed_->MakeFrame(picture_);
  composed_.reset();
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
  const Rect r{area.left, area.top, area.right, area.bottom};
  if (composed_) {
    PaintComposed(dc, r);
  } else {
    BlitRect(dc, picture_, r);
  }
}

void DisplaySurface::PaintComposed(HDC dc, Rect area) const {
  const Rect r = Intersect(area, composed_->bounds());
  if (r.empty()) return;
  // Rows are made whole: the band is as wide as the frame.
  const int32_t width = composed_->width();
  const auto band_rows = static_cast<int32_t>(std::clamp<int64_t>(kBandBytes / (int64_t{width} * 4), 1, r.height()));
  if (band_.width() < width || band_.height() < band_rows) band_.SetSize(width, band_rows);
  for (int32_t top = r.top; top < r.bottom; top += band_rows) {
    const int32_t rows = std::min(band_rows, r.bottom - top);
    composed_->MakeRows(band_, top, rows);
    PutRows(dc, band_, 0, rows, r.left, top, r.width(), r.left);
  }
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
