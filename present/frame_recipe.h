#pragma once
// A whole frame told by how to make each of its rows from two pictures and a
// weight, as the fades make theirs, with up to four rectangles of the new
// picture stretched over it (nearest pixel), as the zooms make theirs. A
// target that shows frames from memory
// can make the rows in small bands right where it puts them on screen, so
// the frame never exists whole in memory: the band is still in the cache
// when the system copies it out, and a 4K frame saves writing and reading
// again 33 MB.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf {

struct FrameRecipe {
  // Makes one row of `width` pixels into `out` from the pictures' rows.
  using RowMaker = void (*)(Color32* out, const Color32* old_row, const Color32* new_row, size_t width,
                            int32_t weight);

  // `src` of the new picture stretched onto `dst` of the frame, as
  // StretchNearest does; the part of `dst` outside the frame is cut off.
  // `src` lies within the picture.
  struct Stretch {
    Rect dst;
    Rect src;
  };
  static constexpr size_t kMaxStretches = 4;

  RowMaker make_row = nullptr;
  // Both width x height; the frame is as large.
  const Bitmap32* old_picture = nullptr;
  const Bitmap32* new_picture = nullptr;
  int32_t weight = 0;
  // Drawn in order over the rows make_row made.
  std::array<Stretch, kMaxStretches> stretches{};
  size_t stretch_count = 0;

  int32_t width() const { return std::min(old_picture->width(), new_picture->width()); }
  int32_t height() const { return std::min(old_picture->height(), new_picture->height()); }
  Rect bounds() const { return Rect{0, 0, width(), height()}; }

  // Makes rows first .. first + count - 1 of the frame into rows 0 .. count - 1
  // of `into`, clipped to both.
  void MakeRows(Bitmap32& into, int32_t first, int32_t count) const {
    const int32_t w = std::min(width(), into.width());
    const int32_t last = std::min({first + count, height(), first + into.height()});
    if (w <= 0 || first < 0) return;
    for (int32_t y = first; y < last; ++y) MakeRow(into.row(y - first), y, w);
  }
  // Makes the first `w` pixels of row `y` (inside the frame, w at most its
  // width) into `out`.
  void MakeRow(Color32* out, int32_t y, int32_t w) const {
    make_row(out, old_picture->row(y), new_picture->row(y), static_cast<size_t>(w), weight);
    for (size_t i = 0; i < stretch_count; ++i) StretchRow(stretches[i], out, y, w);
  }
  // Makes the whole frame into `into` from its top left.
  void MakeFrame(Bitmap32& into) const { MakeRows(into, 0, height()); }

 private:
  // Row y of `s` into `out` (the frame's row y, `w` pixels): destination
  // pixel d samples src.left + (2d + 1) * sw / (2 dw), stepped without a
  // division per pixel.
  void StretchRow(const Stretch& s, Color32* out, int32_t y, int32_t w) const {
    if (y < s.dst.top || y >= s.dst.bottom || s.dst.empty() || s.src.empty()) return;
    const int32_t left = std::max(s.dst.left, 0), right = std::min(s.dst.right, w);
    if (left >= right) return;
    const int64_t sw = s.src.width(), dw = s.dst.width();
    const int64_t sh = s.src.height(), dh = s.dst.height();
    const int64_t sy = s.src.top + (2 * int64_t{y - s.dst.top} + 1) * sh / (2 * dh);
    const Color32* in = new_picture->row(static_cast<int32_t>(sy));
    const int64_t denominator = 2 * dw;
    const int64_t numerator = (2 * int64_t{left - s.dst.left} + 1) * sw;
    int64_t sx = s.src.left + numerator / denominator;
    int64_t rest = numerator % denominator;
    const int64_t whole_step = (2 * sw) / denominator, rest_step = (2 * sw) % denominator;
    for (int32_t x = left; x < right; ++x) {
      out[x] = in[sx];
      sx += whole_step;
      rest += rest_step;
      if (rest >= denominator) {
        rest -= denominator;
        ++sx;
      }
    }
  }
};

}  // namespace lf
