#pragma once
// The 32-bit bitmap every picture, frame and transition buffer lives in.
//
// Pixels are Color32 values (blue, green, red, alpha bytes from low to high),
// rows top-down, `stride()` pixels apart. A new or resized bitmap is all zero.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/color.h"
#include "gfx/rect.h"

namespace lf {

// Largest bitmap the program will allocate: 32768 pixels a side and
// 64 megapixels in all. Anything larger is refused before allocation.
constexpr int32_t kMaxBitmapSide = 32768;
constexpr int64_t kMaxBitmapPixels = int64_t{64} * 1024 * 1024;

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int32_t width, int32_t height) { SetSize(width, height); }
  Bitmap32(const Bitmap32&) = default;
  Bitmap32& operator=(const Bitmap32&) = default;
  // A bitmap moved from is empty (0 x 0), not a size without pixels.
  Bitmap32(Bitmap32&& other) noexcept
      : width_(std::exchange(other.width_, 0)),
        height_(std::exchange(other.height_, 0)),
        pixels_(std::move(other.pixels_)) {}
  Bitmap32& operator=(Bitmap32&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    other.pixels_.clear();
    return *this;
  }

  // Sets the size; every pixel becomes zero. Throws std::length_error for a
  // negative size or one beyond the limits above.
  void SetSize(int32_t width, int32_t height);
  void Clear() { SetSize(0, 0); }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  Rect bounds() const { return Rect{0, 0, width_, height_}; }
  // Distance between rows, in pixels.
  ptrdiff_t stride() const { return width_; }

  Color32* bits() { return pixels_.data(); }
  const Color32* bits() const { return pixels_.data(); }
  Color32* row(int32_t y) { return pixels_.data() + static_cast<ptrdiff_t>(y) * stride(); }
  const Color32* row(int32_t y) const {
    return pixels_.data() + static_cast<ptrdiff_t>(y) * stride();
  }

  // Reads outside the bitmap give 0; writes outside it are ignored.
  Color32 GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, Color32 c);

  void Fill(Color32 c);
  void FillRect(Rect r, Color32 c);
  // Sets every alpha byte to 255.
  void SetAlphaOpaque();

  // Copies `src_rect` of `src` so that its top-left lands at (dx, dy);
  // clipped against both bitmaps. `src` may be this bitmap only when the
  // two areas do not overlap.
  void CopyRect(const Bitmap32& src, Rect src_rect, int32_t dx, int32_t dy);

  friend bool operator==(const Bitmap32& a, const Bitmap32& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Color32> pixels_;
};

// Every pixel of `dst` becomes the pixel of `src` at the same place, or 0
// where `src` has none; `dst` keeps its size.
void CopyOrZero(Bitmap32& dst, const Bitmap32& src);

// Copies `src_rect` of `src` onto `dst_rect` of `dst`, stretching with the
// nearest source pixel when the sizes differ (the GDI StretchBlt rule for a
// plain source copy). Mirrored rectangles (right < left) are not used.
void StretchNearest(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect);

}  // namespace lf
