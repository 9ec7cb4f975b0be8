#pragma once
// A whole frame told by how to make each of its rows from two pictures and a
// weight, as the fades make theirs. A target that shows frames from memory
// can make the rows in small bands right where it puts them on screen, so
// the frame never exists whole in memory: the band is still in the cache
// when the system copies it out, and a 4K frame saves writing and reading
// again 33 MB.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf {

struct FrameRecipe {
  // Makes one row of `width` pixels into `out` from the pictures' rows.
  using RowMaker = void (*)(Color32* out, const Color32* old_row, const Color32* new_row, size_t width,
                            int32_t weight);

  RowMaker make_row = nullptr;
  // Both width x height; the frame is as large.
  const Bitmap32* old_picture = nullptr;
  const Bitmap32* new_picture = nullptr;
  int32_t weight = 0;

  int32_t width() const { return std::min(old_picture->width(), new_picture->width()); }
  int32_t height() const { return std::min(old_picture->height(), new_picture->height()); }
  Rect bounds() const { return Rect{0, 0, width(), height()}; }

  // Makes rows first .. first + count - 1 of the frame into rows 0 .. count - 1
  // of `into`, clipped to both.
  void MakeRows(Bitmap32& into, int32_t first, int32_t count) const {
    const int32_t w = std::min(width(), into.width());
    const int32_t last = std::min({first + count, height(), first + into.height()});
    if (w <= 0 || first < 0) return;
    for (int32_t y = first; y < last; ++y) {
      make_row(into.row(y - first), old_picture->row(y), new_picture->row(y), static_cast<size_t>(w), weight);
    }
  }
  // Makes the whole frame into `into` from its top left.
  void MakeFrame(Bitmap32& into) const { MakeRows(into, 0, height()); }
};

}  // namespace lf
