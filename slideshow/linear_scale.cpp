#include "slideshow/linear_scale.h"

#include <algorithm>
#include <cstring>

namespace lf {
namespace {

// The block size that brings `src_len` down to no less than twice `dst_len`.
int32_t ReductionFactor(int32_t src_len, int32_t dst_len) {
  return dst_len > 0 && src_len > 2 * dst_len ? src_len / dst_len : 1;
}

// Averages blocks of kx × ky values; the last partial block of a row or
// column is dropped.
Plane8 BoxReduce(const Plane8& src, int32_t kx, int32_t ky) {
  Plane8 out(src.width / kx, src.height / ky);
  std::vector<uint32_t> sums(static_cast<size_t>(out.width));
  const uint32_t area = static_cast<uint32_t>(kx) * static_cast<uint32_t>(ky);
  for (int32_t oy = 0; oy < out.height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t j = 0; j < ky; ++j) {
      const uint8_t* in = src.row(oy * ky + j);
      for (int32_t ox = 0; ox < out.width; ++ox) {
        for (int32_t i = 0; i < kx; ++i) sums[static_cast<size_t>(ox)] += in[ox * kx + i];
      }
    }
    uint8_t* o = out.row(oy);
    for (int32_t ox = 0; ox < out.width; ++ox) {
      o[ox] = static_cast<uint8_t>((sums[static_cast<size_t>(ox)] + area / 2) / area);
    }
  }
  return out;
}

}  // namespace

StretchRows::Taps StretchRows::MakeTaps(int32_t src_len, int32_t dst_len, int32_t from, int32_t to) {
  Taps t;
  const auto n = static_cast<size_t>(std::max(to - from, 0));
  t.first.resize(n);
  t.weight.resize(n);
  for (int32_t d = from; d < to; ++d) {
    // 16.16 fixed point: (2d + 1) · src / (2 · dst) − 0.5.
    const int64_t pos = ((int64_t{2} * d + 1) * src_len * 65536) / (int64_t{2} * dst_len) - 32768;
    int32_t i0 = 0;
    uint16_t w = 0;
    if (pos > 0) {
      i0 = static_cast<int32_t>(pos >> 16);
      w = static_cast<uint16_t>((pos >> 8) & 0xFF);
    }
    if (i0 >= src_len - 1) {
      i0 = src_len - 1;
      w = 0;
    }
    const auto k = static_cast<size_t>(d - from);
    t.first[k] = i0;
    t.weight[k] = w;
  }
  return t;
}

StretchRows::StretchRows(const Plane8& src, Rect dst_rect, Rect clip) : src_(&src), clip_(clip) {
  const int32_t kx = ReductionFactor(src.width, dst_rect.width());
  const int32_t ky = ReductionFactor(src.height, dst_rect.height());
  if (kx > 1 || ky > 1) {
    reduced_ = BoxReduce(src, kx, ky);
    src_ = &reduced_;
  }
  xs_ = MakeTaps(src_->width, dst_rect.width(), clip.left - dst_rect.left, clip.right - dst_rect.left);
  ys_ = MakeTaps(src_->height, dst_rect.height(), clip.top - dst_rect.top, clip.bottom - dst_rect.top);
  identity_x_ = src_->width == dst_rect.width();
  rows_[0].resize(xs_.first.size());
  rows_[1].resize(xs_.first.size());
}

const uint8_t* StretchRows::SourceRow(int32_t sy) {
  for (int k = 0; k < 2; ++k)
    if (cached_[k] == sy) return rows_[k].data();
  // Taps only move down, so the older row is the one no longer needed.
  const int k = cached_[0] < cached_[1] ? 0 : 1;
  const uint8_t* in = src_->row(sy);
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
  const uint8_t* second = w ? SourceRow(ys_.first[k] + 1) : first;
  return Row{first, second, w};
}

void StretchLinear(Plane8& dst, Rect dst_rect, const Plane8& src) {
  if (dst_rect.empty() || src.width <= 0 || src.height <= 0) return;
  const Rect clip = Intersect(dst_rect, Rect{0, 0, dst.width, dst.height});
  if (clip.empty()) return;
  StretchRows rows(src, dst_rect, clip);
  const auto n = static_cast<size_t>(clip.width());
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    const StretchRows::Row r = rows.At(y);
    uint8_t* __restrict out = dst.row(y) + clip.left;
    const uint8_t* __restrict a = r.first;
    const uint8_t* __restrict b = r.second;
    const uint16_t wb = r.weight;
    const auto wa = static_cast<uint16_t>(256 - wb);
    for (size_t i = 0; i < n; ++i) {
      const auto v = static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128);
      out[i] = static_cast<uint8_t>(v >> 8);
    }
  }
}

}  // namespace lf
