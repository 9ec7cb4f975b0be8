#pragma once
// Bilinear stretching of 32-bit bitmaps and of 8-bit planes.
//
// A destination pixel samples the source at its centre mapped back into the
// source, ((x + 0.5) · sw / dw − 0.5), clamped at the edges. Reductions by
// more than 2× first average whole blocks so that they do not alias.

#include <cstdint>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

// One byte per pixel, rows `width` apart.
struct Plane8 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> data;

  Plane8() = default;
  Plane8(int32_t w, int32_t h) : width(w), height(h), data(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
  uint8_t* row(int32_t y) { return data.data() + static_cast<ptrdiff_t>(y) * width; }
  const uint8_t* row(int32_t y) const { return data.data() + static_cast<ptrdiff_t>(y) * width; }
};

// Writes the part of `src` stretched onto `dst_rect` that falls inside
// dst's bounds; the pixels are copied as they are (alpha included).
void StretchLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src);
void StretchLinear(Plane8& dst, Rect dst_rect, const Plane8& src);

}  // namespace lf
