#pragma once
// An 8-bit plane: text coverage, or the opacity a mask gives each pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

class Mask8 {
 public:
  Mask8() = default;
  Mask8(int32_t width, int32_t height) { SetSize(width, height); }

  // Sets the size; every value becomes zero. Same limits as Bitmap32.
  void SetSize(int32_t width, int32_t height);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  Rect bounds() const { return Rect{0, 0, width_, height_}; }
  ptrdiff_t stride() const { return width_; }

  uint8_t* row(int32_t y) { return values_.data() + static_cast<ptrdiff_t>(y) * stride(); }
  const uint8_t* row(int32_t y) const {
    return values_.data() + static_cast<ptrdiff_t>(y) * stride();
  }
  // Reads outside give 0.
  uint8_t Get(int32_t x, int32_t y) const { return bounds().Contains(x, y) ? row(y)[x] : 0; }
  void Fill(uint8_t v);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> values_;
};

// One channel of a bitmap as a plane (0 blue, 1 green, 2 red, 3 alpha).
Mask8 ChannelOf(const Bitmap32& b, int channel);

}  // namespace lf
