#pragma once
// Bilinear stretching of 8-bit planes: a mask's weights laid over the
// picture's rectangle.
//
// A destination pixel samples the source at its centre mapped back into the
// source, ((x + 0.5) · sw / dw − 0.5), clamped at the edges, with weights in
// 1/256. Reductions by more than 2× first average blocks of a power of two
// (partial at the far edges) so that they do not alias.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/cancel.h"
#include "gfx/rect.h"

namespace lf {

// One byte per pixel; rows `stride` bytes apart, with at least one byte to
// spare at the end of each row. New planes are zero.
struct Plane8 {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  std::vector<uint8_t> data;

  Plane8() = default;
  Plane8(int32_t w, int32_t h)
      : width(w), height(h), stride((w + 4) & ~3),
        data(static_cast<size_t>(stride) * static_cast<size_t>(h)) {}
  uint8_t* row(int32_t y) { return data.data() + static_cast<ptrdiff_t>(y) * stride; }
  const uint8_t* row(int32_t y) const { return data.data() + static_cast<ptrdiff_t>(y) * stride; }
};

// The rows of a bilinear stretch of `src` onto `dst_rect`, for the
// destination pixels inside `clip` (both in destination coordinates). For
// each destination row: two horizontally stretched source rows (clip's
// width) and the weight of the second in 1/256, so that the row itself is
// (first · (256 − weight) + second · weight) / 256. Rows must be asked for
// from top to bottom; the returned rows stay valid until the next call.
class StretchRows {
 public:
  struct Row {
    const uint8_t* first;
    const uint8_t* second;
    uint16_t weight;
  };

  // A cancelled `cancel` ends the block averaging with Abandoned.
  StretchRows(const Plane8& src, Rect dst_rect, Rect clip, const CancelToken* cancel = nullptr);
  // The same over a source whose rows are made on demand: `make_row(sy, out)`
  // writes the src_width values of source row sy, so that a source is never
  // converted whole. Only for stretches that need no block averaging first
  // (NeedsReduction false); throws std::invalid_argument otherwise.
  using RowMaker = std::function<void(int32_t sy, uint8_t* out)>;
  StretchRows(int32_t src_width, int32_t src_height, RowMaker make_row, Rect dst_rect, Rect clip);
  // Whether stretching a src_width × src_height source onto dst_rect
  // averages blocks first (a reduction by more than 2× on an axis).
  static bool NeedsReduction(int32_t src_width, int32_t src_height, Rect dst_rect);

  Row At(int32_t y);

 private:
  // Per destination index: the first source index and the weight of the
  // next one (0 at the last source index).
  struct Taps {
    std::vector<int32_t> first;
    std::vector<uint16_t> weight;
  };
  // For a source of src_len values averaged in blocks of `factor` first.
  static Taps MakeTaps(int32_t src_len, int32_t factor, int32_t dst_len, int32_t from, int32_t to);
  // Sizes before block averaging, and the block sizes (1: none).
  void Init(int32_t src_width, int32_t kx, int32_t src_height, int32_t ky, Rect dst_rect);
  const uint8_t* SourceRow(int32_t sy);

  Plane8 reduced_;
  const Plane8* src_ = nullptr;
  RowMaker make_row_;
  // One made source row, with spare bytes past its end.
  std::vector<uint8_t> line_;
  Rect clip_;
  Taps xs_, ys_;
  bool identity_x_ = false;
  std::vector<uint8_t> rows_[2];
  int32_t cached_[2] = {-1, -1};
};

// Writes the part of `src` stretched onto `dst_rect` that falls inside dst.
// A cancelled `cancel` ends it with Abandoned between rows.
void StretchLinear(Plane8& dst, Rect dst_rect, const Plane8& src, const CancelToken* cancel = nullptr);

}  // namespace lf
