#pragma once
// Pixels in a display's own layout: each of red, green and blue in the bits
// its mask names (5-6-5, 10-10-10, 8-8-8 in either order...), packed into
// 2, 3 or 4 bytes, least or most significant byte first. Used where a
// screen's visual is not the 32-bit BGRA one that frames are kept in.

#include <cstddef>
#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf {

struct PixelLayout {
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
  int bytes_per_pixel = 4;  // 2, 3 or 4
  bool msb_first = false;   // the bytes of a pixel, most significant first
};

class PixelPacker {
 public:
  // Throws std::invalid_argument for a layout it cannot pack: a mask that is
  // empty, not one run of bits, wider than 16 bits, beyond the pixel's
  // bytes, or overlapping another.
  explicit PixelPacker(const PixelLayout& layout);

  const PixelLayout& layout() const { return layout_; }

  // One pixel, channel by channel, rounded to the nearest level (the
  // reference the row functions below are checked against).
  uint32_t Pack(Color32 c) const;
  // A packed value back to an opaque pixel, each channel spread over 0..255.
  Color32 Unpack(uint32_t value) const;

  // `area` of `src` (clipped to it) written row by row from `dst`, whose
  // rows are `dst_stride` bytes apart; `dst` is the area's top-left pixel.
  void PackRows(const Bitmap32& src, const Rect& area, uint8_t* dst, ptrdiff_t dst_stride) const;
  // `width` x `height` packed pixels at `src` (rows `src_stride` bytes
  // apart) into `dst` at (0, 0), clipped to it.
  void UnpackRows(const uint8_t* src, ptrdiff_t src_stride, int32_t width, int32_t height, Bitmap32& dst) const;

 private:
  struct Channel {
    int shift = 0;
    uint32_t max = 0;  // the mask moved down to bit 0
  };
  void Store(uint8_t* at, uint32_t value) const;
  uint32_t Load(const uint8_t* at) const;

  PixelLayout layout_;
  Channel red_, green_, blue_;
  // Each 8-bit level already scaled and shifted into place, per channel.
  uint32_t red_table_[256] = {};
  uint32_t green_table_[256] = {};
  uint32_t blue_table_[256] = {};
};

}  // namespace lf
