/*
 * A bitmap's storage is one zeroed vector of width times height pixels with rows width apart; the
 * pixel, fill and copy routines clip against bounds() before touching it, and CopyOrZero and
 * StretchNearest build on CopyRect and row().
 */
#include "gfx/bitmap32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lf {

void Bitmap32::SetSize(int32_t width, int32_t height) {
  // The product is taken in 64 bits: 8192 x 8192 is exactly 67,108,864 pixels and passes, while
  // 32768 x 32768 passes the side tests but fails this one.
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      int64_t{width} * height > kMaxBitmapPixels) {
    throw std::length_error("bitmap size " + std::to_string(width) + " x " +
                            std::to_string(height) + " is out of range");
  }
  // A zero side empties both, so 5 x 0 and 0 x 3 are both stored as 0 x 0 and compare equal.
  if (width == 0 || height == 0) width = height = 0;
  // assign zeroes every pixel, the old ones included.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  width_ = width;
  height_ = height;
}

Color32 Bitmap32::GetPixel(int32_t x, int32_t y) const {
  return bounds().Contains(x, y) ? row(y)[x] : 0;
}

void Bitmap32::SetPixel(int32_t x, int32_t y, Color32 c) {
  if (bounds().Contains(x, y)) row(y)[x] = c;
}

void Bitmap32::Fill(Color32 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Bitmap32::FillRect(Rect r, Color32 c) {
  r = Intersect(r, bounds());
  if (r.empty()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) std::fill(row(y) + r.left, row(y) + r.right, c);
}

void Bitmap32::SetAlphaOpaque() {
  Color32* __restrict p = pixels_.data();
  const size_t n = pixels_.size();
  // The OR sets only the alpha byte and leaves the colour bytes as they are.
  for (size_t i = 0; i < n; ++i) p[i] |= 0xFF000000u;
}

void Bitmap32::CopyRect(const Bitmap32& src, Rect src_rect, int32_t dx, int32_t dy) {
  // Clip the source to its bitmap, then the destination to ours, moving the
  // other side along with each cut.
  const Rect s = Intersect(src_rect, src.bounds());
  if (s.empty()) return;
  // Example: a src_rect.left of -3 is cut to 0, so dx grows by 3 and source column 0 still lands
  // where it would have.
  dx += s.left - src_rect.left;
  dy += s.top - src_rect.top;
  src_rect = s;
  const Rect dst{dx, dy, dx + src_rect.width(), dy + src_rect.height()};
  const Rect clipped = Intersect(dst, bounds());
  if (clipped.empty()) return;
  // Clipping the destination moves the source start by the same amount.
  const int32_t sx = src_rect.left + (clipped.left - dst.left);
  const int32_t sy = src_rect.top + (clipped.top - dst.top);
  const size_t bytes = static_cast<size_t>(clipped.width()) * sizeof(Color32);
  for (int32_t y = 0; y < clipped.height(); ++y) {
    std::memmove(row(clipped.top + y) + clipped.left, src.row(sy + y) + sx, bytes);
  }
}

void CopyOrZero(Bitmap32& dst, const Bitmap32& src) {
  // Example: dst 4 x 3 and src 2 x 5 give w 2 and h 3; columns 2..3 of the top three rows are
  // zeroed and the strip below is empty.
  const int32_t w = std::min(dst.width(), src.width());
  const int32_t h = std::min(dst.height(), src.height());
  dst.CopyRect(src, Rect{0, 0, w, h}, 0, 0);
  dst.FillRect(Rect{w, 0, dst.width(), h}, 0);
  dst.FillRect(Rect{0, h, dst.width(), dst.height()}, 0);
}

void StretchNearest(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect) {
  if (dst_rect.empty() || src_rect.empty()) return;
  if (dst_rect.width() == src_rect.width() && dst_rect.height() == src_rect.height()) {
    // Equal sizes: a plain copy, clipped on both sides.
    const Rect s = Intersect(src_rect, src.bounds());
    if (s.empty()) return;
    // The destination shifts by as much as the source clip moved its start.
    dst.CopyRect(src, s, s.left - src_rect.left + dst_rect.left, s.top - src_rect.top + dst_rect.top);
    return;
  }
  const Rect clip = Intersect(dst_rect, dst.bounds());
  if (clip.empty()) return;
  // Source coordinate of destination pixel d: left + floor((d + 0.5) * sw / dw),
  // in 64-bit fixed point so that no size can overflow.
  const int64_t sw = src_rect.width(), dw = dst_rect.width();
  const int64_t sh = src_rect.height(), dh = dst_rect.height();
  std::vector<int32_t> xmap(static_cast<size_t>(clip.width()));
  for (int32_t x = clip.left; x < clip.right; ++x) {
    const int64_t d = x - dst_rect.left;
    // Example: sw 2 and dw 4 give source columns 0, 0, 1, 1 for d = 0..3, so each source pixel is
    // doubled.
    xmap[static_cast<size_t>(x - clip.left)] =
        static_cast<int32_t>(src_rect.left + (2 * d + 1) * sw / (2 * dw));
  }
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    const int64_t d = y - dst_rect.top;
    const auto sy = static_cast<int32_t>(src_rect.top + (2 * d + 1) * sh / (2 * dh));
    Color32* __restrict out = dst.row(y) + clip.left;
    // Rows or columns that map outside the source leave those destination pixels as they were.
    if (sy < 0 || sy >= src.height()) continue;
    const Color32* in = src.row(sy);
    for (int32_t i = 0; i < clip.width(); ++i) {
      const int32_t sx = xmap[static_cast<size_t>(i)];
      if (sx >= 0 && sx < src.width()) out[i] = in[sx];
    }
  }
}

}  // namespace lf
