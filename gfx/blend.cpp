/*
 * Blends 32-bit pixels with a weight that is source alpha times a per-pixel mask times a master
 * level, each a byte, turned into a 0..256 factor for a per-channel linear mix in which the
 * result's alpha moves toward 255. BlendPixel is the scalar form; the row functions run the SSE2
 * form eight pixels at a time when it is compiled in and finish the remainder with BlendPixel.
 * Mix, BlendRect, BlendMasked and FillMasked clip their rectangles and hand each row on.
 */
#include "gfx/blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {
namespace {

// a * b / 255 for bytes, exact when either is 0 or 255.
constexpr uint32_t Mul8(uint32_t a, uint32_t b) { return (a * b + 255) >> 8; }
// A 0..255 weight on the 0..256 scale the lerp shifts by.
constexpr uint32_t To256(uint32_t w) { return w + (w >> 7); }
// A w256 of 256 gives s exactly and 0 gives d; the largest sum, 255 x 256 + 128 = 65408, fits in
// 16 unsigned bits, which the SSE2 form relies on.
constexpr uint32_t Lerp256(uint32_t s, uint32_t d, uint32_t w256) {
  return (s * w256 + d * (256 - w256) + 128) >> 8;
}

// Example: weight 128 becomes 129 of 256 and weight 255 becomes 256, so a full weight copies the
// source channels.
Color32 BlendWeighted(Color32 d, Color32 s, uint32_t w256) {
  const uint32_t b = Lerp256(s & 0xFF, d & 0xFF, w256);
  const uint32_t g = Lerp256((s >> 8) & 0xFF, (d >> 8) & 0xFF, w256);
  const uint32_t r = Lerp256((s >> 16) & 0xFF, (d >> 16) & 0xFF, w256);
  // The source counts as opaque: a transparent destination under full weight ends at alpha 255.
  const uint32_t a = Lerp256(255, d >> 24, w256);
  return b | (g << 8) | (r << 16) | (a << 24);
}

#if defined(__SSE2__)
inline __m128i Mul8x(__m128i a, __m128i b) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(255)), 8);
}
inline __m128i To256x(__m128i w) { return _mm_add_epi16(w, _mm_srli_epi16(w, 7)); }
// Lerp256 on eight 16-bit lanes; the logical shift reads the sums as unsigned.
inline __m128i Lerp256x(__m128i s, __m128i d, __m128i w256) {
  const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w256);
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, w256), _mm_mullo_epi16(d, iw));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// Four pixels of `src` over four of `base`. Opaque source under a full mask
// takes the constant weight; a zero mask or a fully transparent source
// gives `base` back.
template <bool kMask>
inline __m128i Blend4(__m128i s, __m128i d, uint32_t m4, __m128i master32, __m128i master256) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i alpha = _mm_and_si128(s, alpha_bits);
  // A movemask of 0xFFFF means all sixteen bytes compared equal, so all four alphas are zero.
  if (m4 == 0 || _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) return d;
  __m128i wlo;
  __m128i whi;
  // Mul8(255, m) equals m for every byte m, so an opaque pixel under a full mask has the master
  // level itself as its weight, as in the scalar path.
  if (m4 == 0xFFFFFFFFu && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alpha_bits)) == 0xFFFF) {
    wlo = whi = master256;
  } else {
    // The four weights in the low halves of 32-bit lanes, then spread over
    // the four channels of each pixel.
    __m128i w = _mm_srli_epi32(s, 24);
    if constexpr (kMask) {
      const __m128i m8 = _mm_cvtsi32_si128(static_cast<int>(m4));
      w = Mul8x(w, _mm_unpacklo_epi16(_mm_unpacklo_epi8(m8, zero), zero));
    }
    // master32's high 16-bit halves are zero, so each lane's high half stays zero through the
    // products.
    w = To256x(Mul8x(w, master32));
    // Each weight fills both halves of its lane, then each pair of lanes widens to the four
    // channels of one pixel, two pixels per register.
    w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    wlo = _mm_unpacklo_epi32(w, w);
    whi = _mm_unpackhi_epi32(w, w);
  }
  // Lanes 3 and 7 are the two pixels' alpha channels; forcing them to 255 matches the scalar rule.
  const __m128i alpha_lanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const __m128i slo = _mm_or_si128(_mm_unpacklo_epi8(s, zero), alpha_lanes);
  const __m128i shi = _mm_or_si128(_mm_unpackhi_epi8(s, zero), alpha_lanes);
  const __m128i lo = Lerp256x(slo, _mm_unpacklo_epi8(d, zero), wlo);
  const __m128i hi = Lerp256x(shi, _mm_unpackhi_epi8(d, zero), whi);
  return _mm_packus_epi16(lo, hi);
}

// Four opaque pixels over four others with one weight for all.
inline __m128i BlendConstant4(__m128i s, __m128i d, __m128i w256) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = Lerp256x(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), w256);
  const __m128i hi = Lerp256x(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), w256);
  return _mm_packus_epi16(lo, hi);
}

// Eight pixels per step, as two independent groups of four; eight opaque
// pixels under a full mask, the common case, take the constant weight
// directly. `base` may be `dst` itself.
template <bool kMask>
size_t BlendSse2(Color32* dst, const Color32* base, const Color32* src, const uint8_t* mask, size_t n,
                 uint32_t master) {
  const __m128i master32 = _mm_set1_epi32(static_cast<int>(master));
  const __m128i master256 = _mm_set1_epi16(static_cast<short>(To256(master)));
  const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint32_t m0 = 0xFFFFFFFFu, m1 = 0xFFFFFFFFu;
    if constexpr (kMask) {
      // In x86's little-endian order the first mask byte lands in the low byte and pairs with the
      // first pixel; 0 or all ones marks four zero or four full mask bytes.
      std::memcpy(&m0, mask + i, 4);
      std::memcpy(&m1, mask + i + 4, 4);
    }
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
    const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + 4));
    __m128i o0;
    __m128i o1;
    // An alpha byte of the AND is 255 only where both pixels have 255, so one compare covers all
    // eight.
    const __m128i both = _mm_and_si128(_mm_and_si128(s0, s1), alpha_bits);
    if ((m0 & m1) == 0xFFFFFFFFu && _mm_movemask_epi8(_mm_cmpeq_epi32(both, alpha_bits)) == 0xFFFF) {
      o0 = BlendConstant4(s0, d0, master256);
      o1 = BlendConstant4(s1, d1, master256);
    } else {
      o0 = Blend4<kMask>(s0, d0, m0, master32, master256);
      o1 = Blend4<kMask>(s1, d1, m1, master32, master256);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), o0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), o1);
  }
  // A multiple of eight, e.g. 16 of 21 pixels; the caller blends the last 5 one at a time.
  return i;
}
#endif

}  // namespace

Color32 BlendPixel(Color32 dst, Color32 src, uint32_t mask, uint32_t master) {
  const uint32_t w = Mul8(Mul8(src >> 24, mask & 0xFF), master & 0xFF);
  return BlendWeighted(dst, src, To256(w));
}

// The same weight and mix in double precision, rounded once per channel; the fixed-point form can
// differ by one, e.g. alpha 128 and blue 200 over 0 give 101 there and 100 here.
Color32 BlendPixelReference(Color32 dst, Color32 src, uint32_t mask, uint32_t master) {
  const double w = (src >> 24) / 255.0 * ((mask & 0xFF) / 255.0) * ((master & 0xFF) / 255.0);
  Color32 out = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) {
    const double d = (dst >> shift) & 0xFF;
    const double s = shift == 24 ? 255.0 : (src >> shift) & 0xFF;
    out |= static_cast<Color32>(std::lround(d + (s - d) * w)) << shift;
  }
  return out;
}

void BlendRow(Color32* __restrict dst, const Color32* __restrict src, size_t n, uint8_t master) {
  size_t i = 0;
#if defined(__SSE2__)
  // dst is also the base, so the row blends in place.
  i = BlendSse2<false>(dst, dst, src, nullptr, n, master);
#endif
  for (; i < n; ++i) dst[i] = BlendPixel(dst[i], src[i], 255, master);
}

void BlendRowMasked(Color32* __restrict dst, const Color32* __restrict src,
                    const uint8_t* __restrict mask, size_t n, uint8_t master) {
  size_t i = 0;
#if defined(__SSE2__)
  i = BlendSse2<true>(dst, dst, src, mask, n, master);
#endif
  for (; i < n; ++i) dst[i] = BlendPixel(dst[i], src[i], mask[i], master);
}

void MixRow(Color32* __restrict dst, const Color32* __restrict under, const Color32* __restrict over,
            size_t n, uint8_t master) {
  size_t i = 0;
#if defined(__SSE2__)
  // dst gets the mix of under and over; dst's old pixels are never read.
  i = BlendSse2<false>(dst, under, over, nullptr, n, master);
#endif
  for (; i < n; ++i) dst[i] = BlendPixel(under[i], over[i], 255, master);
}

void Mix(Bitmap32& dst, const Bitmap32& under, const Bitmap32& over, uint8_t master) {
  // Only the top-left area common to all three bitmaps is written.
  const int32_t w = std::min({dst.width(), under.width(), over.width()});
  const int32_t h = std::min({dst.height(), under.height(), over.height()});
  if (w <= 0 || h <= 0) return;
  for (int32_t y = 0; y < h; ++y) {
    // A zero master leaves every channel of under unchanged, alpha included, so the row is copied
    // as is.
    if (master == 0) {
      std::memcpy(dst.row(y), under.row(y), static_cast<size_t>(w) * sizeof(Color32));
    } else {
      MixRow(dst.row(y), under.row(y), over.row(y), static_cast<size_t>(w), master);
    }
  }
}

void BlendRect(Bitmap32& dst, int32_t dx, int32_t dy, const Bitmap32& src, Rect src_rect,
               uint8_t master) {
  if (master == 0) return;
  src_rect = Intersect(src_rect, src.bounds());
  if (src_rect.empty()) return;
  const Rect to{dx, dy, dx + src_rect.width(), dy + src_rect.height()};
  const Rect clip = Intersect(to, dst.bounds());
  if (clip.empty()) return;
  // Where dst clipped the left or top, the source start moves by the same amount.
  const int32_t sx = src_rect.left + (clip.left - to.left);
  const int32_t sy = src_rect.top + (clip.top - to.top);
  const auto n = static_cast<size_t>(clip.width());
  for (int32_t y = 0; y < clip.height(); ++y) {
    BlendRow(dst.row(clip.top + y) + clip.left, src.row(sy + y) + sx, n, master);
  }
}

void BlendMasked(Bitmap32& dst, int32_t dx, int32_t dy, const Bitmap32& src, const Mask8& mask,
                 uint8_t master) {
  if (master == 0) return;
  // src and mask share coordinates, and only their common top-left area is used.
  const Rect area = Intersect(src.bounds(), mask.bounds());
  if (area.empty()) return;
  const Rect clip = Intersect(Rect{dx, dy, dx + area.width(), dy + area.height()}, dst.bounds());
  if (clip.empty()) return;
  // Example: a dx of -5 is clipped to column 0, so blending starts at source and mask column 5.
  const int32_t sx = clip.left - dx;
  const int32_t sy = clip.top - dy;
  const auto n = static_cast<size_t>(clip.width());
  for (int32_t y = 0; y < clip.height(); ++y) {
    BlendRowMasked(dst.row(clip.top + y) + clip.left, src.row(sy + y) + sx,
                   mask.row(sy + y) + sx, n, master);
  }
}

void FillMasked(Bitmap32& dst, int32_t dx, int32_t dy, const Mask8& coverage, Color32 colour) {
  const Rect clip =
      Intersect(Rect{dx, dy, dx + coverage.width(), dy + coverage.height()}, dst.bounds());
  // A colour with zero alpha would have weight zero everywhere.
  if (clip.empty() || AlphaOf(colour) == 0) return;
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    Color32* out = dst.row(y) + clip.left;
    const uint8_t* cov = coverage.row(y - dy) + (clip.left - dx);
    for (int32_t i = 0; i < clip.width(); ++i) {
      // Pixels with zero coverage are skipped; the rest take the colour's alpha times the coverage
      // as their weight.
      if (cov[i] != 0) out[i] = BlendPixel(out[i], colour, cov[i], 255);
    }
  }
}

}  // namespace lf
