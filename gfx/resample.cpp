#include "gfx/resample.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {
namespace {

int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The destination pixels [k0, k1) × [j0, j1) of dst_rect (0-based within
// it) that lie inside dst and whose sample position falls inside `area` of
// the source: (2k + 1) * sn >= 2 * (lo - s0) * dn and below hi likewise.
struct Job {
  int64_t sw, sh, dw, dh;
  Rect area;
  int64_t k0, k1, j0, j1;
  bool empty() const { return k0 >= k1 || j0 >= j1; }
};

Job Plan(const Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect) {
  Job job{src_rect.width(), src_rect.height(), dst_rect.width(), dst_rect.height(),
          Intersect(src_rect, src.bounds()), 0, 0, 0, 0};
  if (dst_rect.empty() || src_rect.empty() || job.area.empty()) return job;
  auto first = [](int64_t s0, int64_t sn, int64_t dn, int64_t lo) {
    return std::max<int64_t>(0, CeilDiv(2 * (lo - s0) * dn - sn, 2 * sn));
  };
  auto end = [](int64_t s0, int64_t sn, int64_t dn, int64_t hi) {
    return std::min<int64_t>(dn, CeilDiv(2 * (hi - s0) * dn - sn, 2 * sn));
  };
  job.k0 = std::max<int64_t>(first(src_rect.left, job.sw, job.dw, job.area.left), -int64_t{dst_rect.left});
  job.k1 = std::min<int64_t>(end(src_rect.left, job.sw, job.dw, job.area.right),
                             int64_t{dst.width()} - dst_rect.left);
  job.j0 = std::max<int64_t>(first(src_rect.top, job.sh, job.dh, job.area.top), -int64_t{dst_rect.top});
  job.j1 = std::min<int64_t>(end(src_rect.top, job.sh, job.dh, job.area.bottom),
                             int64_t{dst.height()} - dst_rect.top);
  return job;
}

// Averaged rows per strip of a large reduction: small enough to stay in the
// cache between averaging and sampling.
constexpr int32_t kStripRows = 32;
// Destination rows per band of a resampling that may be abandoned.
constexpr int64_t kBandRows = 64;

// How many times an axis is halved: until the reduction left is at most 2.
int Halvings(int64_t sn, int64_t dn) {
  int k = 0;
  while (k < 30 && sn > 2 * (dn << k)) ++k;
  return k;
}

// Sample position of destination index k in an image whose pixel i covers
// [i, i + 1): (k + 0.5) * scale + offset; split into the left pixel and the
// weight of the right one, clamped so that both stay inside [0, n).
struct Tap {
  int32_t i;
  double f;
};

Tap TapAt(int64_t k, double scale, double offset, int32_t n) {
  const double u = (double(k) + 0.5) * scale + offset - 0.5;
  const double fl = std::floor(u);
  if (fl < 0) return {0, 0.0};
  if (fl >= n - 1) return {n - 1, 0.0};
  return {static_cast<int32_t>(fl), u - fl};
}

// --- pixman, for reductions within 2 and for enlargements -----------------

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

// Destination pixel k of the job samples `area` of `img` at image
// coordinate (k + 0.5) * scale + offset, pixel i covering [i, i + 1).
struct Mapping {
  double scale_x, offset_x, scale_y, offset_y;
};

void PixmanBilinear(Bitmap32& dst, Rect dst_rect, const Job& job, const Bitmap32& img, Rect area,
                    const Mapping& m) {
  PixmanImage source(WrapArea(img, area));
  PixmanImage out(pixman_image_create_bits(PIXMAN_a8r8g8b8, dst.width(), dst.height(), dst.bits(),
                                           static_cast<int>(dst.stride() * sizeof(Color32))));
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = ToFixed(m.scale_x);
  t.matrix[0][2] = ToFixed(m.offset_x);
  t.matrix[1][1] = ToFixed(m.scale_y);
  t.matrix[1][2] = ToFixed(m.offset_y);
  pixman_image_set_transform(source.image, &t);
  pixman_image_set_filter(source.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source.image, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, out.image, static_cast<int32_t>(job.k0),
                           static_cast<int32_t>(job.j0), 0, 0,
                           static_cast<int32_t>(dst_rect.left + job.k0),
                           static_cast<int32_t>(dst_rect.top + job.j0),
                           static_cast<int32_t>(job.k1 - job.k0), static_cast<int32_t>(job.j1 - job.j0));
}

// The mapping onto the job's source area averaged over 2^kx × 2^ky blocks.
Mapping MappingOf(const Job& job, Rect src_rect, int kx, int ky) {
  const double fx = double(int64_t{1} << kx), fy = double(int64_t{1} << ky);
  return {double(job.sw) / (double(job.dw) * fx), double(src_rect.left - job.area.left) / fx,
          double(job.sh) / (double(job.dh) * fy), double(src_rect.top - job.area.top) / fy};
}

// --- row kernels of the averaging path --------------------------------------

// Repeated halving alternates the direction of rounding, so that the
// errors of the levels cancel instead of adding up.
void AverageRows(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
                 size_t n, bool round_up) {
  // Two loops with constant rounding, so that both become byte averages.
  if (round_up) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
  } else {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] & b[i]) + ((a[i] ^ b[i]) >> 1));
  }
}

// Pixel x of `out` is the average of pixels 2x and 2x + 1 of `in`; an odd
// last pixel stands alone.
void HalveRow(Color32* __restrict out, const Color32* __restrict in, int32_t in_width, bool round_up) {
  const int32_t pairs = in_width / 2;
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i ones = _mm_set1_epi8(round_up ? 0 : 1);
  for (; x + 4 <= pairs; x += 4) {
    const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x)));
    const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x + 4)));
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i up = _mm_avg_epu8(even, odd);
    const __m128i avg = _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(even, odd), ones));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), avg);
  }
#endif
  const Color32 odd_bits = round_up ? 0x01010101u : 0;
  for (; x < pairs; ++x) {
    const Color32 p = in[2 * x], q = in[2 * x + 1];
    out[x] = ((p & 0xFEFEFEFEu) >> 1) + ((q & 0xFEFEFEFEu) >> 1) + (p & q & 0x01010101u) +
             ((p ^ q) & odd_bits);
  }
  if (in_width & 1) out[pairs] = in[in_width - 1];
}

// Builds the rows of the source area averaged over 2^kx × 2^ky blocks. The
// blocks of a row are averaged as a tree of pairs: rows first, then
// columns; rows and columns past the area repeat its last one.
class BlockAverager {
 public:
  BlockAverager(const Bitmap32& src, Rect area, int kx, int ky)
      : src_(src), area_(area), kx_(kx), ky_(ky),
        left_(static_cast<size_t>(ky), std::vector<Color32>(static_cast<size_t>(area.width()))),
        right_(left_),
        vertical_(static_cast<size_t>(area.width())),
        ping_(static_cast<size_t>(area.width() / 2 + 1)),
        pong_(ping_.size()) {}

  int32_t width() const { return static_cast<int32_t>(CeilDiv(area_.width(), int64_t{1} << kx_)); }
  int32_t height() const { return static_cast<int32_t>(CeilDiv(area_.height(), int64_t{1} << ky_)); }

  void Build(int32_t j, Color32* out) {
    const Color32* row = Vertical(ky_, area_.top + (int64_t{j} << ky_));
    int32_t w = area_.width();
    if (kx_ == 0) {
      std::memcpy(out, row, static_cast<size_t>(w) * sizeof(Color32));
      return;
    }
    for (int level = 0; level < kx_; ++level) {
      Color32* next = level + 1 == kx_ ? out : (level % 2 == 0 ? ping_.data() : pong_.data());
      HalveRow(next, row, w, level % 2 == 1);
      row = next;
      w = (w + 1) / 2;
    }
  }

 private:
  // The average of 2^level rows starting at `first`.
  const Color32* Vertical(int level, int64_t first) {
    if (level == 0) {
      const auto y = static_cast<int32_t>(std::min<int64_t>(first, area_.bottom - 1));
      return src_.row(y) + area_.left;
    }
    const int64_t half = int64_t{1} << (level - 1);
    const auto bytes = static_cast<size_t>(area_.width()) * sizeof(Color32);
    const Color32* a = Vertical(level - 1, first);
    if (level > 1) {  // a scratch row, which the right half would overwrite
      std::memcpy(left_[level - 1].data(), a, bytes);
      a = left_[level - 1].data();
    }
    const Color32* b = first + half < area_.bottom ? Vertical(level - 1, first + half) : a;
    Color32* out = level == ky_ ? vertical_.data() : right_[level - 1].data();
    AverageRows(reinterpret_cast<uint8_t*>(out), reinterpret_cast<const uint8_t*>(a),
                reinterpret_cast<const uint8_t*>(b), bytes, level % 2 == 1);
    return out;
  }

  const Bitmap32& src_;
  Rect area_;
  int kx_, ky_;
  std::vector<std::vector<Color32>> left_, right_;
  std::vector<Color32> vertical_, ping_, pong_;
};

// Bilinear sampling of `area` of `img` in plain arithmetic.
void BilinearReference(Bitmap32& dst, Rect dst_rect, const Job& job, const Bitmap32& img, Rect area,
                       const Mapping& m) {
  for (int64_t j = job.j0; j < job.j1; ++j) {
    const Tap ty = TapAt(j, m.scale_y, m.offset_y, area.height());
    const int32_t y0 = area.top + ty.i, y1 = area.top + std::min(ty.i + 1, area.height() - 1);
    for (int64_t k = job.k0; k < job.k1; ++k) {
      const Tap tx = TapAt(k, m.scale_x, m.offset_x, area.width());
      const int32_t x0 = area.left + tx.i, x1 = area.left + std::min(tx.i + 1, area.width() - 1);
      Color32 out = 0;
      for (unsigned c = 0; c < 32; c += 8) {
        auto at = [&](int32_t x, int32_t y) { return double((img.GetPixel(x, y) >> c) & 0xFF); };
        const double top = at(x0, y0) * (1 - tx.f) + at(x1, y0) * tx.f;
        const double bottom = at(x0, y1) * (1 - tx.f) + at(x1, y1) * tx.f;
        out |= static_cast<Color32>(std::lround(top * (1 - ty.f) + bottom * ty.f)) << c;
      }
      dst.SetPixel(static_cast<int32_t>(dst_rect.left + k), static_cast<int32_t>(dst_rect.top + j), out);
    }
  }
}

}  // namespace

void ResampleLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect,
                    const CancelToken* cancel) {
  const Job job = Plan(dst, dst_rect, src, src_rect);
  if (job.empty()) return;
  if (job.sw == job.dw && job.sh == job.dh) {
    const auto sx = static_cast<int32_t>(src_rect.left + job.k0);
    const auto sy = static_cast<int32_t>(src_rect.top + job.j0);
    dst.CopyRect(src,
                 Rect{sx, sy, static_cast<int32_t>(sx + job.k1 - job.k0),
                      static_cast<int32_t>(sy + job.j1 - job.j0)},
                 static_cast<int32_t>(dst_rect.left + job.k0), static_cast<int32_t>(dst_rect.top + job.j0));
    return;
  }
  const int kx = Halvings(job.sw, job.dw), ky = Halvings(job.sh, job.dh);
  if (kx == 0 && ky == 0) {
    const Mapping m = MappingOf(job, src_rect, 0, 0);
    const int64_t band = cancel != nullptr ? kBandRows : job.j1 - job.j0;
    Job part = job;
    for (part.j0 = job.j0; part.j0 < job.j1; part.j0 = part.j1) {
      ThrowIfCancelled(cancel);
      part.j1 = std::min(job.j1, part.j0 + band);
      PixmanBilinear(dst, dst_rect, part, src, job.area, m);
    }
    return;
  }
  // Average strip by strip and let pixman sample each strip while it is
  // still in the cache. A strip carries an extra averaged row above and two
  // below, so that rows sampled near its edges (pixman rounds positions its
  // own way) are the true neighbours.
  BlockAverager blocks(src, job.area, kx, ky);
  const Mapping m = MappingOf(job, src_rect, kx, ky);
  const int32_t rows = blocks.height();
  Bitmap32 strip(blocks.width(), std::min(rows, kStripRows + 3));
  int64_t j = job.j0;
  for (int32_t s = 0; s < rows && j < job.j1; s += kStripRows) {
    ThrowIfCancelled(cancel);
    const int32_t top = std::max(s - 1, 0);
    const int32_t bottom = std::min(s + kStripRows + 2, rows);
    // Destination rows whose upper sample row lies in [s, s + kStripRows);
    // the last strip takes the rest.
    int64_t j_end = j;
    while (j_end < job.j1 && (s + kStripRows >= rows ||
                              TapAt(j_end, m.scale_y, m.offset_y, rows).i < s + kStripRows)) {
      ++j_end;
    }
    if (j_end == j) continue;
    for (int32_t r = top; r < bottom; ++r) blocks.Build(r, strip.row(r - top));
    Job part = job;
    part.j0 = j;
    part.j1 = j_end;
    PixmanBilinear(dst, dst_rect, part, strip, Rect{0, 0, strip.width(), bottom - top},
                   Mapping{m.scale_x, m.offset_x, m.scale_y, m.offset_y - top});
    j = j_end;
  }
}

Bitmap32 AverageBlocks(const Bitmap32& src, Rect area, int kx, int ky) {
  area = Intersect(area, src.bounds());
  if (area.empty() || kx < 0 || ky < 0 || kx > 16 || ky > 16) return Bitmap32();
  BlockAverager blocks(src, area, kx, ky);
  Bitmap32 out(blocks.width(), blocks.height());
  for (int32_t j = 0; j < out.height(); ++j) blocks.Build(j, out.row(j));
  return out;
}

void ResampleLinearReference(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect) {
  const Job job = Plan(dst, dst_rect, src, src_rect);
  if (job.empty()) return;
  const int kx = Halvings(job.sw, job.dw), ky = Halvings(job.sh, job.dh);
  const Bitmap32 reduced = BoxReduceReference(src, job.area, 1 << kx, 1 << ky);
  BilinearReference(dst, dst_rect, job, reduced, reduced.bounds(), MappingOf(job, src_rect, kx, ky));
}

void ResampleBilinearReference(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect) {
  const Job job = Plan(dst, dst_rect, src, src_rect);
  if (job.empty()) return;
  BilinearReference(dst, dst_rect, job, src, job.area, MappingOf(job, src_rect, 0, 0));
}

Bitmap32 BoxReduceReference(const Bitmap32& src, Rect area, int32_t fx, int32_t fy) {
  area = Intersect(area, src.bounds());
  if (area.empty() || fx < 1 || fy < 1) return Bitmap32();
  Bitmap32 out(static_cast<int32_t>(CeilDiv(area.width(), fx)), static_cast<int32_t>(CeilDiv(area.height(), fy)));
  for (int32_t oy = 0; oy < out.height(); ++oy) {
    for (int32_t ox = 0; ox < out.width(); ++ox) {
      std::array<uint64_t, 4> sum{};
      uint64_t count = 0;
      const int64_t y_end = std::min<int64_t>(area.bottom, area.top + (int64_t{oy} + 1) * fy);
      const int64_t x_end = std::min<int64_t>(area.right, area.left + (int64_t{ox} + 1) * fx);
      for (int64_t y = area.top + int64_t{oy} * fy; y < y_end; ++y) {
        for (int64_t x = area.left + int64_t{ox} * fx; x < x_end; ++x) {
          const Color32 p = src.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
          for (unsigned c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          ++count;
        }
      }
      Color32 p = 0;
      for (unsigned c = 0; c < 4; ++c) p |= static_cast<Color32>((sum[c] * 2 + count) / (2 * count)) << (8 * c);
      out.SetPixel(ox, oy, p);
    }
  }
  return out;
}

}  // namespace lf
