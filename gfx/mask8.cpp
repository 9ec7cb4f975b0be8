/*
 * Sizes and zero-fills an 8-bit plane stored row after row with a stride equal to its width, and
 * copies one byte lane of a 32-bit bitmap into a plane of the same size.
 */
#include "gfx/mask8.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lf {

void Mask8::SetSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      int64_t{width} * height > kMaxBitmapPixels) {
    throw std::length_error("mask size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is out of range");
  }
  // Either side being zero makes both zero, so an empty plane reports 0 x 0 bounds.
  if (width == 0 || height == 0) width = height = 0;
  values_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  width_ = width;
  height_ = height;
}

void Mask8::Fill(uint8_t v) { std::fill(values_.begin(), values_.end(), v); }

Mask8 ChannelOf(const Bitmap32& b, int channel) {
  Mask8 m(b.width(), b.height());
  // channel & 3 wraps any value into 0..3, and eight bits per step picks blue, green, red or alpha
  // from 0xAARRGGBB.
  const unsigned shift = static_cast<unsigned>(channel & 3) * 8;
  for (int32_t y = 0; y < b.height(); ++y) {
    const Color32* __restrict in = b.row(y);
    uint8_t* __restrict out = m.row(y);
    for (int32_t x = 0; x < b.width(); ++x) out[x] = static_cast<uint8_t>(in[x] >> shift);
  }
  return m;
}

}  // namespace lf
