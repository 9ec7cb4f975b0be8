#include "slideshow/linear_scale.h"

#include <algorithm>
#include <cstring>

namespace lf {
namespace {

// The block size that brings `src_len` down to no less than twice `dst_len`.
int32_t ReductionFactor(int32_t src_len, int32_t dst_len) {
  return dst_len > 0 && src_len > 2 * dst_len ? src_len / dst_len : 1;
}

// Averages blocks of kx × ky pixels; the last partial block of a row or
// column is dropped.
std::vector<uint8_t> BoxReduce(const PixelView& src, int32_t kx, int32_t ky, PixelView& out) {
  const int n = src.channels;
  const int32_t ow = src.width / kx, oh = src.height / ky;
  std::vector<uint8_t> bits(static_cast<size_t>(ow) * static_cast<size_t>(oh) * static_cast<size_t>(n));
  std::vector<uint32_t> sums(static_cast<size_t>(ow) * static_cast<size_t>(n));
  const uint32_t area = static_cast<uint32_t>(kx) * static_cast<uint32_t>(ky);
  for (int32_t oy = 0; oy < oh; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t j = 0; j < ky; ++j) {
      const uint8_t* in = src.bits + (static_cast<ptrdiff_t>(oy) * ky + j) * src.stride;
      for (int32_t ox = 0; ox < ow; ++ox) {
        for (int32_t i = 0; i < kx; ++i) {
          const uint8_t* p = in + (static_cast<ptrdiff_t>(ox) * kx + i) * n;
          for (int c = 0; c < n; ++c) sums[static_cast<size_t>(ox) * static_cast<size_t>(n) + static_cast<size_t>(c)] += p[c];
        }
      }
    }
    uint8_t* o = bits.data() + static_cast<ptrdiff_t>(oy) * ow * n;
    for (size_t k = 0; k < sums.size(); ++k) o[k] = static_cast<uint8_t>((sums[k] + area / 2) / area);
  }
  out = PixelView{bits.data(), static_cast<ptrdiff_t>(ow) * n, ow, oh, n};
  return bits;
}

}  // namespace

PixelView PixelView::Of(const Bitmap32& b) {
  return PixelView{reinterpret_cast<const uint8_t*>(b.bits()),
                   b.stride() * static_cast<ptrdiff_t>(sizeof(Color32)), b.width(), b.height(), 4};
}

PixelView PixelView::Of(const Plane8& p) { return PixelView{p.data.data(), p.stride, p.width, p.height, 1}; }

StretchRows::Taps StretchRows::MakeTaps(int32_t src_len, int32_t dst_len, int32_t from, int32_t to) {
  Taps t;
  const auto n = static_cast<size_t>(std::max(to - from, 0));
  t.first.resize(n);
  t.second.resize(n);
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
    t.second[k] = std::min(i0 + 1, src_len - 1);
    t.weight[k] = w;
  }
  return t;
}

StretchRows::StretchRows(PixelView src, Rect dst_rect, Rect clip) : src_(src), clip_(clip) {
  const int32_t kx = ReductionFactor(src.width, dst_rect.width());
  const int32_t ky = ReductionFactor(src.height, dst_rect.height());
  if (kx > 1 || ky > 1) reduced_ = BoxReduce(src, kx, ky, src_);
  xs_ = MakeTaps(src_.width, dst_rect.width(), clip.left - dst_rect.left, clip.right - dst_rect.left);
  ys_ = MakeTaps(src_.height, dst_rect.height(), clip.top - dst_rect.top, clip.bottom - dst_rect.top);
  identity_x_ = src_.width == dst_rect.width();
  const size_t bytes = static_cast<size_t>(std::max(clip.width(), 0)) * static_cast<size_t>(src_.channels);
  rows_[0].resize(bytes);
  rows_[1].resize(bytes);
}

const uint8_t* StretchRows::SourceRow(int32_t sy) {
  for (int k = 0; k < 2; ++k)
    if (cached_[k] == sy) return rows_[k].data();
  // Taps only move down, so the older row is the one no longer needed.
  const int k = cached_[0] < cached_[1] ? 0 : 1;
  const uint8_t* in = src_.bits + static_cast<ptrdiff_t>(sy) * src_.stride;
  uint8_t* __restrict out = rows_[k].data();
  const size_t cw = xs_.first.size();
  // Rounded to bytes so that the vertical pass runs on 16-bit lanes.
  if (identity_x_) {
    std::memcpy(out, in + static_cast<ptrdiff_t>(xs_.first.empty() ? 0 : xs_.first[0]) * src_.channels,
                rows_[k].size());
  } else if (src_.channels == 4) {
    for (size_t i = 0; i < cw; ++i) {
      const uint8_t* a = in + static_cast<ptrdiff_t>(xs_.first[i]) * 4;
      const uint8_t* b = in + static_cast<ptrdiff_t>(xs_.second[i]) * 4;
      const uint32_t wb = xs_.weight[i], wa = 256 - wb;
      for (int c = 0; c < 4; ++c) out[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>((a[c] * wa + b[c] * wb + 128) >> 8);
    }
  } else {
    for (size_t i = 0; i < cw; ++i) {
      const uint32_t wb = xs_.weight[i], wa = 256 - wb;
      out[i] = static_cast<uint8_t>((in[xs_.first[i]] * wa + in[xs_.second[i]] * wb + 128) >> 8);
    }
  }
  cached_[k] = sy;
  return out;
}

StretchRows::Row StretchRows::At(int32_t y) {
  const auto k = static_cast<size_t>(y - clip_.top);
  const uint16_t w = ys_.weight[k];
  const uint8_t* first = SourceRow(ys_.first[k]);
  const uint8_t* second = w ? SourceRow(ys_.second[k]) : first;
  return Row{first, second, w};
}

namespace {

void Stretch(uint8_t* dst_bits, ptrdiff_t dst_stride, int32_t dst_w, int32_t dst_h, Rect dst_rect,
             const PixelView& src) {
  if (dst_rect.empty() || src.width <= 0 || src.height <= 0) return;
  const Rect clip = Intersect(dst_rect, Rect{0, 0, dst_w, dst_h});
  if (clip.empty()) return;
  StretchRows rows(src, dst_rect, clip);
  const size_t n = static_cast<size_t>(clip.width()) * static_cast<size_t>(src.channels);
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    const StretchRows::Row r = rows.At(y);
    uint8_t* __restrict out =
        dst_bits + static_cast<ptrdiff_t>(y) * dst_stride + static_cast<ptrdiff_t>(clip.left) * src.channels;
    if (r.weight == 0) {
      std::memcpy(out, r.first, n);
      continue;
    }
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

}  // namespace

void StretchLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src) {
  Stretch(reinterpret_cast<uint8_t*>(dst.bits()), dst.stride() * static_cast<ptrdiff_t>(sizeof(Color32)),
          dst.width(), dst.height(), dst_rect, PixelView::Of(src));
}

void StretchLinear(Plane8& dst, Rect dst_rect, const Plane8& src) {
  Stretch(dst.data.data(), dst.stride, dst.width, dst.height, dst_rect, PixelView::Of(src));
}

Bitmap32 BoxReduced(const Bitmap32& src, int32_t width, int32_t height) {
  const int32_t kx = ReductionFactor(src.width(), width);
  const int32_t ky = ReductionFactor(src.height(), height);
  if (kx == 1 && ky == 1) return src;
  PixelView out;
  const std::vector<uint8_t> bits = BoxReduce(PixelView::Of(src), kx, ky, out);
  Bitmap32 result(out.width, out.height);
  for (int32_t y = 0; y < out.height; ++y) {
    std::memcpy(result.row(y), bits.data() + static_cast<ptrdiff_t>(y) * out.stride, static_cast<size_t>(out.stride));
  }
  return result;
}

}  // namespace lf
