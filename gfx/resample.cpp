#include "gfx/resample.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace lf {
namespace {

// Index range [first, end) of destination pixels k (0-based in a span of
// `dn`) whose sample position lies in [lo, hi) of a source span starting at
// `s0` with length `sn`: (2k + 1) * sn >= 2 * (lo - s0) * dn, and below hi.
struct Span {
  int64_t first;
  int64_t end;
};

int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

Span SampledSpan(int64_t s0, int64_t sn, int64_t dn, int64_t lo, int64_t hi) {
  const int64_t first = std::max<int64_t>(0, CeilDiv(2 * (lo - s0) * dn - sn, 2 * sn));
  const int64_t end = std::min<int64_t>(dn, CeilDiv(2 * (hi - s0) * dn - sn, 2 * sn));
  return {first, end};
}

struct PixmanImage {
  pixman_image_t* image;
  explicit PixmanImage(pixman_image_t* i) : image(i) {
    if (!image) throw std::bad_alloc();
  }
  ~PixmanImage() { pixman_image_unref(image); }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

pixman_image_t* WrapArea(const Bitmap32& b, Rect area) {
  // pixman never writes to a composite source, so shedding const is safe.
  auto* bits = const_cast<Color32*>(b.row(area.top) + area.left);
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, area.width(), area.height(), bits,
                                  static_cast<int>(b.stride() * sizeof(Color32)));
}

pixman_fixed_t ToFixed(double v) { return static_cast<pixman_fixed_t>(std::llround(v * 65536.0)); }

// Bilinear step through pixman: destination pixels [k0, k1) × [j0, j1) of
// dst_rect sample `img` at ((k + 0.5) * scale_x + offset_x, ...) in the
// image's own pixel space.
void PixmanBilinear(Bitmap32& dst, Rect dst_rect, int64_t k0, int64_t k1, int64_t j0, int64_t j1,
                    pixman_image_t* img, double scale_x, double offset_x, double scale_y,
                    double offset_y) {
  PixmanImage out(pixman_image_create_bits(PIXMAN_a8r8g8b8, dst.width(), dst.height(),
                                           dst.bits(),
                                           static_cast<int>(dst.stride() * sizeof(Color32))));
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = ToFixed(scale_x);
  t.matrix[0][2] = ToFixed(offset_x);
  t.matrix[1][1] = ToFixed(scale_y);
  t.matrix[1][2] = ToFixed(offset_y);
  pixman_image_set_transform(img, &t);
  pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, img, nullptr, out.image, static_cast<int32_t>(k0),
                           static_cast<int32_t>(j0), 0, 0,
                           static_cast<int32_t>(dst_rect.left + k0),
                           static_cast<int32_t>(dst_rect.top + j0), static_cast<int32_t>(k1 - k0),
                           static_cast<int32_t>(j1 - j0));
}

// One reduction pass with fx * fy <= 256, so that a block's channel sums fit
// in 16 bits and four of them ride in one 64-bit word.
Bitmap32 BoxReducePass(const Bitmap32& src, Rect area, int32_t fx, int32_t fy) {
  const int32_t aw = area.width();
  const int32_t ah = area.height();
  const int32_t ow = (aw + fx - 1) / fx;
  const int32_t oh = (ah + fy - 1) / fy;
  Bitmap32 out(ow, oh);
  const auto row_bytes = static_cast<size_t>(aw) * 4;
  std::vector<uint16_t> acc(row_bytes);
  std::vector<uint16_t> sums(static_cast<size_t>(ow) * 4);
  const int32_t full = aw / fx;
  const int32_t rest = aw - full * fx;
  for (int32_t oy = 0; oy < oh; ++oy) {
    const int32_t y0 = area.top + oy * fy;
    const int32_t ny = std::min(fy, area.bottom - y0);
    {
      const auto* __restrict in = reinterpret_cast<const uint8_t*>(src.row(y0) + area.left);
      uint16_t* __restrict a = acc.data();
      for (size_t j = 0; j < row_bytes; ++j) a[j] = in[j];
    }
    for (int32_t k = 1; k < ny; ++k) {
      const auto* __restrict in = reinterpret_cast<const uint8_t*>(src.row(y0 + k) + area.left);
      uint16_t* __restrict a = acc.data();
      for (size_t j = 0; j < row_bytes; ++j) a[j] = static_cast<uint16_t>(a[j] + in[j]);
    }
    // Horizontal sums: the four channel sums of a pixel as one 64-bit word;
    // no lane can carry into the next.
    const uint16_t* a = acc.data();
    auto block = [&](int32_t ox, int32_t nx) {
      uint64_t s = 0;
      for (int32_t k = 0; k < nx; ++k) {
        uint64_t v;
        std::memcpy(&v, a + (static_cast<size_t>(ox) * fx + k) * 4, sizeof v);
        s += v;
      }
      std::memcpy(sums.data() + static_cast<size_t>(ox) * 4, &s, sizeof s);
    };
    for (int32_t ox = 0; ox < full; ++ox) block(ox, fx);
    if (rest > 0) block(full, rest);

    auto* __restrict o = reinterpret_cast<uint8_t*>(out.row(oy));
    const uint16_t* __restrict sm = sums.data();
    const float inv_full = 1.0f / static_cast<float>(fx * ny);
    const auto n_full = static_cast<size_t>(full) * 4;
    for (size_t j = 0; j < n_full; ++j) {
      o[j] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(sm[j]) * inv_full + 0.5f));
    }
    if (rest > 0) {
      const float inv = 1.0f / static_cast<float>(rest * ny);
      for (size_t j = n_full; j < n_full + 4; ++j) {
        o[j] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(sm[j]) * inv + 0.5f));
      }
    }
  }
  return out;
}

}  // namespace

Bitmap32 BoxReduce(const Bitmap32& src, Rect area, int32_t fx, int32_t fy) {
  if (fx < 1 || fy < 1 || fx * fy > 256) throw std::invalid_argument("box factors out of range");
  area = Intersect(area, src.bounds());
  if (area.empty()) return Bitmap32();
  return BoxReducePass(src, area, fx, fy);
}

Bitmap32 BoxReduceReference(const Bitmap32& src, Rect area, int32_t fx, int32_t fy) {
  area = Intersect(area, src.bounds());
  if (area.empty()) return Bitmap32();
  Bitmap32 out((area.width() + fx - 1) / fx, (area.height() + fy - 1) / fy);
  for (int32_t oy = 0; oy < out.height(); ++oy) {
    for (int32_t ox = 0; ox < out.width(); ++ox) {
      std::array<uint64_t, 4> sum{};
      int64_t count = 0;
      for (int32_t y = area.top + oy * fy; y < std::min(area.bottom, area.top + (oy + 1) * fy); ++y) {
        for (int32_t x = area.left + ox * fx; x < std::min(area.right, area.left + (ox + 1) * fx);
             ++x) {
          for (unsigned c = 0; c < 4; ++c) sum[c] += (src.GetPixel(x, y) >> (8 * c)) & 0xFF;
          ++count;
        }
      }
      Color32 p = 0;
      for (unsigned c = 0; c < 4; ++c) {
        p |= static_cast<Color32>((sum[c] * 2 + static_cast<uint64_t>(count)) /
                                  (2 * static_cast<uint64_t>(count)))
             << (8 * c);
      }
      out.SetPixel(ox, oy, p);
    }
  }
  return out;
}

void ResampleLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect) {
  if (dst_rect.empty() || src_rect.empty()) return;
  const int64_t sw = src_rect.width(), sh = src_rect.height();
  const int64_t dw = dst_rect.width(), dh = dst_rect.height();
  const Rect area = Intersect(src_rect, src.bounds());
  if (area.empty()) return;
  // Destination pixels that are inside dst and sample inside src.
  const Span xs = SampledSpan(src_rect.left, sw, dw, area.left, area.right);
  const Span ys = SampledSpan(src_rect.top, sh, dh, area.top, area.bottom);
  const int64_t k0 = std::max<int64_t>(xs.first, -int64_t{dst_rect.left});
  const int64_t k1 = std::min<int64_t>(xs.end, int64_t{dst.width()} - dst_rect.left);
  const int64_t j0 = std::max<int64_t>(ys.first, -int64_t{dst_rect.top});
  const int64_t j1 = std::min<int64_t>(ys.end, int64_t{dst.height()} - dst_rect.top);
  if (k0 >= k1 || j0 >= j1) return;

  if (sw == dw && sh == dh) {
    dst.CopyRect(src, Rect{static_cast<int32_t>(src_rect.left + k0), static_cast<int32_t>(src_rect.top + j0),
                           static_cast<int32_t>(src_rect.left + k1), static_cast<int32_t>(src_rect.top + j1)},
                 static_cast<int32_t>(dst_rect.left + k0), static_cast<int32_t>(dst_rect.top + j0));
    return;
  }

  const double off_x = static_cast<double>(src_rect.left - area.left);
  const double off_y = static_cast<double>(src_rect.top - area.top);
  // Average down by whole factors while the reduction left exceeds 2, so
  // that the bilinear step never skips source pixels. Passes of at most
  // 16 × 16 keep the block sums in 16 bits.
  Bitmap32 reduced;
  const Bitmap32* from = &src;
  Rect from_area = area;
  int64_t tfx = 1, tfy = 1;
  for (;;) {
    const int64_t fx = sw > 2 * dw * tfx ? std::min<int64_t>(sw / (dw * tfx), 16) : 1;
    const int64_t fy = sh > 2 * dh * tfy ? std::min<int64_t>(sh / (dh * tfy), 16) : 1;
    if (fx == 1 && fy == 1) break;
    reduced = BoxReduce(*from, from_area, static_cast<int32_t>(fx), static_cast<int32_t>(fy));
    from = &reduced;
    from_area = reduced.bounds();
    tfx *= fx;
    tfy *= fy;
  }
  PixmanImage img(WrapArea(*from, from_area));
  PixmanBilinear(dst, dst_rect, k0, k1, j0, j1, img.image, double(sw) / double(dw * tfx),
                 off_x / double(tfx), double(sh) / double(dh * tfy), off_y / double(tfy));
}

void ResampleBilinearReference(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect) {
  if (dst_rect.empty() || src_rect.empty()) return;
  const Rect area = Intersect(src_rect, src.bounds());
  if (area.empty()) return;
  const double sx = double(src_rect.width()) / dst_rect.width();
  const double sy = double(src_rect.height()) / dst_rect.height();
  auto clamp_px = [](const Bitmap32& b, Rect a, int64_t x, int64_t y) {
    x = std::clamp<int64_t>(x, a.left, a.right - 1);
    y = std::clamp<int64_t>(y, a.top, a.bottom - 1);
    return b.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
  };
  for (int32_t y = std::max(dst_rect.top, 0); y < std::min(dst_rect.bottom, dst.height()); ++y) {
    const double v = src_rect.top + (y - dst_rect.top + 0.5) * sy;
    if (v < area.top || v >= area.bottom) continue;
    for (int32_t x = std::max(dst_rect.left, 0); x < std::min(dst_rect.right, dst.width()); ++x) {
      const double u = src_rect.left + (x - dst_rect.left + 0.5) * sx;
      if (u < area.left || u >= area.right) continue;
      const double fu = u - 0.5, fv = v - 0.5;
      const auto x0 = static_cast<int64_t>(std::floor(fu));
      const auto y0 = static_cast<int64_t>(std::floor(fv));
      const double ax = fu - x0, ay = fv - y0;
      const Color32 p00 = clamp_px(src, area, x0, y0), p10 = clamp_px(src, area, x0 + 1, y0);
      const Color32 p01 = clamp_px(src, area, x0, y0 + 1), p11 = clamp_px(src, area, x0 + 1, y0 + 1);
      Color32 out = 0;
      for (unsigned c = 0; c < 32; c += 8) {
        const double top = ((p00 >> c) & 0xFF) * (1 - ax) + ((p10 >> c) & 0xFF) * ax;
        const double bottom = ((p01 >> c) & 0xFF) * (1 - ax) + ((p11 >> c) & 0xFF) * ax;
        out |= static_cast<Color32>(std::lround(top * (1 - ay) + bottom * ay)) << c;
      }
      dst.SetPixel(x, y, out);
    }
  }
}

}  // namespace lf
