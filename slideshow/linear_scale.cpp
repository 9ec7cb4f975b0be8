#include "slideshow/linear_scale.h"

#include <algorithm>
#include <cstring>

namespace lf {
namespace {

// A source image as raw bytes: N bytes a pixel.
struct View {
  const uint8_t* bits;
  ptrdiff_t stride;  // bytes
  int32_t width;
  int32_t height;
};

// Source position of each destination column (or row) of a stretch from
// `src_len` to `dst_len`, for the destination indexes [from, to): the left
// neighbour and the weight of the right one in 1/256.
struct Taps {
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  std::vector<uint16_t> weight;
};

Taps MakeTaps(int32_t src_len, int32_t dst_len, int32_t from, int32_t to) {
  Taps t;
  const auto n = static_cast<size_t>(to - from);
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

// Averages blocks of kx × ky pixels; the last partial block of a row or
// column is dropped.
template <int N>
std::vector<uint8_t> BoxReduce(const View& src, int32_t kx, int32_t ky, View& out) {
  const int32_t ow = src.width / kx, oh = src.height / ky;
  std::vector<uint8_t> bits(static_cast<size_t>(ow) * static_cast<size_t>(oh) * N);
  std::vector<uint32_t> sums(static_cast<size_t>(ow) * N);
  const uint32_t area = static_cast<uint32_t>(kx) * static_cast<uint32_t>(ky);
  for (int32_t oy = 0; oy < oh; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t j = 0; j < ky; ++j) {
      const uint8_t* in = src.bits + (static_cast<ptrdiff_t>(oy) * ky + j) * src.stride;
      for (int32_t ox = 0; ox < ow; ++ox) {
        for (int32_t i = 0; i < kx; ++i) {
          const uint8_t* p = in + (static_cast<ptrdiff_t>(ox) * kx + i) * N;
          for (int c = 0; c < N; ++c) sums[static_cast<size_t>(ox) * N + c] += p[c];
        }
      }
    }
    uint8_t* o = bits.data() + static_cast<ptrdiff_t>(oy) * ow * N;
    for (size_t k = 0; k < sums.size(); ++k) o[k] = static_cast<uint8_t>((sums[k] + area / 2) / area);
  }
  out = View{bits.data(), static_cast<ptrdiff_t>(ow) * N, ow, oh};
  return bits;
}

template <int N>
void Stretch(uint8_t* dst_bits, ptrdiff_t dst_stride, int32_t dst_w, int32_t dst_h, Rect dst_rect,
             View src) {
  if (dst_rect.empty() || src.width <= 0 || src.height <= 0) return;
  const Rect clip = Intersect(dst_rect, Rect{0, 0, dst_w, dst_h});
  if (clip.empty()) return;
  const int32_t rw = dst_rect.width(), rh = dst_rect.height();

  std::vector<uint8_t> reduced;
  const int32_t kx = src.width > 2 * rw ? src.width / rw : 1;
  const int32_t ky = src.height > 2 * rh ? src.height / rh : 1;
  if (kx > 1 || ky > 1) reduced = BoxReduce<N>(src, kx, ky, src);

  const Taps xs = MakeTaps(src.width, rw, clip.left - dst_rect.left, clip.right - dst_rect.left);
  const Taps ys = MakeTaps(src.height, rh, clip.top - dst_rect.top, clip.bottom - dst_rect.top);
  const auto cw = static_cast<size_t>(clip.width());

  // Horizontally stretched source rows (values × 256), two at a time.
  std::vector<uint16_t> rows[2] = {std::vector<uint16_t>(cw * N), std::vector<uint16_t>(cw * N)};
  int32_t cached[2] = {-1, -1};
  auto horizontal = [&](int32_t sy, std::vector<uint16_t>& out) {
    const uint8_t* in = src.bits + static_cast<ptrdiff_t>(sy) * src.stride;
    for (size_t i = 0; i < cw; ++i) {
      const uint8_t* a = in + static_cast<ptrdiff_t>(xs.first[i]) * N;
      const uint8_t* b = in + static_cast<ptrdiff_t>(xs.second[i]) * N;
      const uint32_t wb = xs.weight[i], wa = 256 - wb;
      for (int c = 0; c < N; ++c) out[i * N + c] = static_cast<uint16_t>(a[c] * wa + b[c] * wb);
    }
  };
  auto source_row = [&](int32_t sy) -> const uint16_t* {
    for (int k = 0; k < 2; ++k)
      if (cached[k] == sy) return rows[k].data();
    // Taps only move down, so the older row is the one no longer needed.
    const int k = cached[0] < cached[1] ? 0 : 1;
    horizontal(sy, rows[k]);
    cached[k] = sy;
    return rows[k].data();
  };

  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    const auto k = static_cast<size_t>(y - clip.top);
    const uint32_t wb = ys.weight[k], wa = 256 - wb;
    const uint16_t* a = source_row(ys.first[k]);
    const uint16_t* b = wb ? source_row(ys.second[k]) : a;
    uint8_t* __restrict out = dst_bits + static_cast<ptrdiff_t>(y) * dst_stride + static_cast<ptrdiff_t>(clip.left) * N;
    const size_t n = cw * N;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb + 32768) >> 16);
  }
}

}  // namespace

void StretchLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src) {
  const View v{reinterpret_cast<const uint8_t*>(src.bits()),
               src.stride() * static_cast<ptrdiff_t>(sizeof(Color32)), src.width(), src.height()};
  Stretch<4>(reinterpret_cast<uint8_t*>(dst.bits()), dst.stride() * static_cast<ptrdiff_t>(sizeof(Color32)),
             dst.width(), dst.height(), dst_rect, v);
}

void StretchLinear(Plane8& dst, Rect dst_rect, const Plane8& src) {
  const View v{src.data.data(), src.width, src.width, src.height};
  Stretch<1>(dst.data.data(), dst.width, dst.width, dst.height, dst_rect, v);
}

}  // namespace lf
