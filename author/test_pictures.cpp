/*
 * Fills two bitmaps pixel by pixel from their coordinates alone, so a given size always yields the
 * same picture. Mix blends one colour channel between two values along a row or a column, and each
 * generator builds its pattern from it.
 */
#include "author/test_pictures.h"

#include <algorithm>
#include <cstdlib>

namespace lf::author {

namespace {

// Linear blend a + (b - a) * num / den in signed 64-bit, so a falling ramp (b below a) works too.
// den is zero for a one-pixel side (height - 1 = 0), which gives a; for example Mix(40, 170, 99,
// 99) is 170.
uint32_t Mix(uint32_t a, uint32_t b, int64_t num, int64_t den) {
  if (den <= 0) return a;
  return static_cast<uint32_t>(a + (static_cast<int64_t>(b) - a) * num / den);
}

}  // namespace

Bitmap32 GeneratedOldPicture(int32_t width, int32_t height) {
  Bitmap32 b(width, height);
  // Grid lines fall on every multiple of cell, which is never less than 8 pixels: 800 × 600 gives
  // cells of 75, and 40 × 40 gives 8.
  const int32_t cell = std::max(8, std::min(width, height) / 8);
  for (int32_t y = 0; y < height; ++y) {
    Color32* row = b.row(y);
    const uint32_t g = Mix(40, 170, y, height - 1);
    const uint32_t bl = Mix(200, 150, y, height - 1);
    for (int32_t x = 0; x < width; ++x) {
      const bool line = x % cell == 0 || y % cell == 0;
      row[x] = line ? Argb(255, 235, 240, 255) : Argb(255, 20, g, bl);
    }
  }
  return b;
}

Bitmap32 GeneratedNewPicture(int32_t width, int32_t height) {
  Bitmap32 b(width, height);
  // The max with 1 keeps the divisions below from dividing by zero on pictures narrower than 8 or
  // lower than 6 pixels.
  const int32_t cell_w = std::max(1, width / 8), cell_h = std::max(1, height / 6);
  for (int32_t y = 0; y < height; ++y) {
    Color32* row = b.row(y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t r = 230, g = Mix(30, 210, x, width - 1), bl = 40;
      if (((x / cell_w) + (y / cell_h)) % 2 == 1) {
        r = r * 3 / 4;
        g = g * 3 / 4;
        bl = bl * 3 / 4;
      }
      // The diagonal from the top-left corner, a few pixels wide.
      const int64_t d = int64_t{x} * height - int64_t{y} * width;
      // d is zero on the line from (0, 0) to (width, height), and its distance from that line is
      // |d| / sqrt(w² + h²). The band therefore reaches about 2.1 pixels either side on a square
      // picture and nearly 3 on a long thin one.
      const bool diagonal = std::llabs(d) <= int64_t{3} * std::max(width, height);
      row[x] = diagonal ? Argb(255, 255, 255, 255) : Argb(255, r, g, bl);
    }
  }
  return b;
}

}  // namespace lf::author
