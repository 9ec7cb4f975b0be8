/*
 * Bilinear stretching in two stages. StretchRows works out the horizontal and vertical taps once
 * for the clipped destination, block-averaging the source first when needed. For each destination
 * row it stretches at most two source rows horizontally and keeps the last two, so that with rows
 * asked for top to bottom each source row is stretched once. StretchLinear mixes each pair with
 * its vertical weight into the destination.
 */
#include "slideshow/linear_scale.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace lf {
namespace {

// The smallest power of two that brings `src_len` down to at most twice
// `dst_len`: the blocks the picture's own linear drawing averages too.
int32_t ReductionFactor(int32_t src_len, int32_t dst_len) {
  int32_t k = 1;
  while (dst_len > 0 && src_len > int64_t{2} * dst_len * k) k *= 2;
  return k;
}

// Averages blocks of kx × ky values; the last block of a row or column may
// be partial and averages what it has.
Plane8 BoxReduce(const Plane8& src, int32_t kx, int32_t ky, const CancelToken* cancel) {
  // Rounded up, so a partial last block still gets an output value.
  Plane8 out((src.width + kx - 1) / kx, (src.height + ky - 1) / ky);
  std::vector<uint32_t> sums(static_cast<size_t>(out.width));
  for (int32_t oy = 0; oy < out.height; ++oy) {
    ThrowIfCancelled(cancel);
    std::fill(sums.begin(), sums.end(), 0u);
    const int32_t rows = std::min(ky, src.height - oy * ky);
    for (int32_t j = 0; j < rows; ++j) {
      const uint8_t* in = src.row(oy * ky + j);
      for (int32_t x = 0; x < src.width; ++x) sums[static_cast<size_t>(x / kx)] += in[x];
    }
    uint8_t* o = out.row(oy);
    for (int32_t ox = 0; ox < out.width; ++ox) {
      // Partial blocks divide by what they hold. With width 10 and kx 4, the last block covers 2
      // columns times rows.
      const auto area = static_cast<uint32_t>(std::min(kx, src.width - ox * kx) * rows);
      o[ox] = static_cast<uint8_t>((sums[static_cast<size_t>(ox)] + area / 2) / area);
    }
  }
  return out;
}

}  // namespace

StretchRows::Taps StretchRows::MakeTaps(int32_t src_len, int32_t factor, int32_t dst_len, int32_t from,
                                        int32_t to) {
  Taps t;
  const auto n = static_cast<size_t>(std::max(to - from, 0));
  t.first.resize(n);
  t.weight.resize(n);
  // Source values after block averaging by `factor`.
  const int32_t len = (src_len + factor - 1) / factor;
  for (int32_t d = from; d < to; ++d) {
    // 16.16 fixed point: (2d + 1) · src / (2 · dst · factor) − 0.5.
    const int64_t pos =
        ((int64_t{2} * d + 1) * src_len * 65536) / (int64_t{2} * dst_len * factor) - 32768;
    int32_t i0 = 0;
    uint16_t w = 0;
    if (pos > 0) {
      i0 = static_cast<int32_t>(pos >> 16);
      // The top 8 bits of the 16-bit fraction, in 1/256.
      w = static_cast<uint16_t>((pos >> 8) & 0xFF);
    }
    // At or past the last source value, the tap is pinned there with weight 0.
    if (i0 >= len - 1) {
      i0 = len - 1;
      w = 0;
    }
    const auto k = static_cast<size_t>(d - from);
    t.first[k] = i0;
    t.weight[k] = w;
  }
  return t;
}

StretchRows::StretchRows(const Plane8& src, Rect dst_rect, Rect clip, const CancelToken* cancel)
    : src_(&src), clip_(clip) {
  // Factors come from the original sizes, and Init gets those sizes so that MakeTaps maps through
  // the reduced length.
  const int32_t kx = ReductionFactor(src.width, dst_rect.width());
  const int32_t ky = ReductionFactor(src.height, dst_rect.height());
  if (kx > 1 || ky > 1) {
    reduced_ = BoxReduce(src, kx, ky, cancel);
    src_ = &reduced_;
  }
  Init(src.width, kx, src.height, ky, dst_rect);
}

StretchRows::StretchRows(int32_t src_width, int32_t src_height, RowMaker make_row, Rect dst_rect, Rect clip)
    : make_row_(std::move(make_row)), clip_(clip) {
  if (NeedsReduction(src_width, src_height, dst_rect)) {
    throw std::invalid_argument("a reduction by more than 2 needs the whole source");
  }
  // The spare bytes cover the p[1] read at the last source index.
  line_.resize(static_cast<size_t>(src_width) + 4);
  Init(src_width, 1, src_height, 1, dst_rect);
}

bool StretchRows::NeedsReduction(int32_t src_width, int32_t src_height, Rect dst_rect) {
  return ReductionFactor(src_width, dst_rect.width()) > 1 || ReductionFactor(src_height, dst_rect.height()) > 1;
}

void StretchRows::Init(int32_t src_width, int32_t kx, int32_t src_height, int32_t ky, Rect dst_rect) {
  xs_ = MakeTaps(src_width, kx, dst_rect.width(), clip_.left - dst_rect.left, clip_.right - dst_rect.left);
  ys_ = MakeTaps(src_height, ky, dst_rect.height(), clip_.top - dst_rect.top, clip_.bottom - dst_rect.top);
  // With no horizontal scaling, the taps are consecutive with weight 0, so rows are copied rather
  // than mixed.
  identity_x_ = kx == 1 && src_width == dst_rect.width();
  rows_[0].resize(xs_.first.size());
  rows_[1].resize(xs_.first.size());
}

const uint8_t* StretchRows::SourceRow(int32_t sy) {
  for (int k = 0; k < 2; ++k)
    if (cached_[k] == sy) return rows_[k].data();
  // Taps only move down, so the older row is the one no longer needed.
  const int k = cached_[0] < cached_[1] ? 0 : 1;
  const uint8_t* in = nullptr;
  if (make_row_) {
    make_row_(sy, line_.data());
    in = line_.data();
  } else {
    in = src_->row(sy);
  }
  uint8_t* __restrict out = rows_[k].data();
  const size_t n = xs_.first.size();
  if (identity_x_) {
    if (n) std::memcpy(out, in + xs_.first[0], n);
  } else {
    // Rounded to bytes so that the vertical step runs on 16-bit lanes. At
    // the last source index the weight is 0 and the byte after it (the
    // row's spare byte) does not count.
    const int32_t* __restrict first = xs_.first.data();
    const uint16_t* __restrict weight = xs_.weight.data();
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = in + first[i];
      const uint32_t wb = weight[i];
      out[i] = static_cast<uint8_t>((p[0] * (256 - wb) + p[1] * wb + 128) >> 8);
    }
  }
  cached_[k] = sy;
  return out;
}

StretchRows::Row StretchRows::At(int32_t y) {
  const auto k = static_cast<size_t>(y - clip_.top);
  const uint16_t w = ys_.weight[k];
  const uint8_t* first = SourceRow(ys_.first[k]);
  // With weight 0 the second row is not needed, so no second source row is made.
  const uint8_t* second = w ? SourceRow(ys_.first[k] + 1) : first;
  return Row{first, second, w};
}

void StretchLinear(Plane8& dst, Rect dst_rect, const Plane8& src, const CancelToken* cancel) {
  if (dst_rect.empty() || src.width <= 0 || src.height <= 0) return;
  const Rect clip = Intersect(dst_rect, Rect{0, 0, dst.width, dst.height});
  if (clip.empty()) return;
  StretchRows rows(src, dst_rect, clip, cancel);
  const auto n = static_cast<size_t>(clip.width());
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    ThrowIfCancelled(cancel);
    const StretchRows::Row r = rows.At(y);
    uint8_t* __restrict out = dst.row(y) + clip.left;
    const uint8_t* __restrict a = r.first;
    const uint8_t* __restrict b = r.second;
    const uint16_t wb = r.weight;
    const auto wa = static_cast<uint16_t>(256 - wb);
    for (size_t i = 0; i < n; ++i) {
      // The largest value is 255·256 + 128 = 65408, which fits in 16 bits.
      const auto v = static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128);
      out[i] = static_cast<uint8_t>(v >> 8);
    }
  }
}

}  // namespace lf
