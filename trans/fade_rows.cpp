/*
 * Blends rows of opaque pixels with one weight for the whole row, either one picture over another
 * or one picture over black, and produces the same bytes as BlendPixel. Plain loops are the
 * reference. The SSE2 kernels take four pixels per iteration and the AVX2 kernels take eight, and
 * each hands its leftover tail to the next narrower kernel. Kernels() builds the usable list once,
 * plain first and widest last, and both public entry points dispatch to its last entry.
 */
#include "trans/fade_rows.h"

#include <vector>

#include "gfx/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A wider path where the processor has AVX2, chosen at run time. Not on
// Windows: GCC cannot align 32-byte stack slots there.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define LF_FADE_AVX2 1
#include <immintrin.h>
#endif

namespace lf {
namespace {

// gfx's 0..255 weight on the 0..256 scale its lerp shifts by.
constexpr uint32_t To256(uint32_t master) { return master + (master >> 7); }

// Reference path: BlendPixel with source alpha 255 leaves `master` as the only weight. Every SIMD
// kernel ends its row here for the pixels its vector loop left over.
void CrossfadeRowPlain(Color32* __restrict dst, const Color32* __restrict under,
                       const Color32* __restrict over, size_t n, uint8_t master) {
  for (size_t i = 0; i < n; ++i) dst[i] = BlendPixel(under[i], over[i], 255, master);
}

void FadeRowFromBlackPlain(Color32* __restrict dst, const Color32* __restrict src, size_t n,
                           uint8_t master) {
  for (size_t i = 0; i < n; ++i) dst[i] = BlendPixel(kBlack32, src[i], 255, master);
}

#if defined(__SSE2__)
// Channels are worked on in place, two to a 32-bit lane: blue and red in the
// low bytes of its 16-bit halves, green and alpha in the high ones. With the
// source opaque the lerp (s w + d (256 - w) + 128) >> 8 of gfx's rule needs
// no per-pixel weight, and no intermediate leaves 16 bits.
void CrossfadeRowSse2(Color32* __restrict dst, const Color32* __restrict under,
                      const Color32* __restrict over, size_t n, uint8_t master) {
  // Worked numbers: master 255 gives w = 255 + 1 = 256, so the result is the `over` pixel
  // unchanged. Master 128 gives w = 129 and wd = 127. Master 0 gives w = 0, so the result is
  // `under` unchanged.
  const uint32_t w = To256(master);
  const __m128i ws = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wd = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i high = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m128i half = _mm_set1_epi16(128);
  size_t i = 0;
  // Each 16-bit intermediate is at most 255 * 256 + 128 = 65408, so the low 16 bits kept by mullo
  // and the adds are exact. For example, s = 200, d = 100 and w = 129 give 25800 + 12700 + 128 =
  // 38628, and 38628 >> 8 = 150.
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
    // Masking with `low` leaves blue and red as 16-bit values. Shifting the sum right by 8 at the
    // store puts each rounded result back in its low byte.
    const __m128i br = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, low), ws),
                                                   _mm_mullo_epi16(_mm_and_si128(d, low), wd)),
                                     half);
    // Shifting each 16-bit half right by 8 brings green and alpha down. Their rounded results
    // already sit in the high bytes, so the `high` mask at the store puts them in place without
    // shifting back.
    const __m128i ga = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), ws),
                                                   _mm_mullo_epi16(_mm_srli_epi16(d, 8), wd)),
                                     half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_srli_epi16(br, 8), _mm_and_si128(ga, high)));
  }
  // Takes the last n % 4 pixels, or the whole row when n < 4.
  CrossfadeRowPlain(dst + i, under + i, over + i, n - i, master);
}

// Over black only the source term is left, and the alpha stays 255.
void FadeRowFromBlackSse2(Color32* __restrict dst, const Color32* __restrict src, size_t n,
                          uint8_t master) {
  // With black as `under`, the d term is zero, so only s * w + 128 remains and wd is not needed.
  const __m128i ws = _mm_set1_epi16(static_cast<short>(To256(master)));
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i green = _mm_set1_epi32(0x0000FF00);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i half = _mm_set1_epi16(128);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i br = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, low), ws), half);
    // This sum also covers alpha, but only the green byte is kept. Alpha is replaced by 255
    // through the `alpha` mask.
    const __m128i g = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), ws), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_or_si128(_mm_srli_epi16(br, 8), _mm_and_si128(g, green)),
                                  alpha));
  }
  FadeRowFromBlackPlain(dst + i, src + i, n - i, master);
}
#endif

#if defined(LF_FADE_AVX2)
// The SSE2 kernels eight pixels at a time.
__attribute__((target("avx2"))) void CrossfadeRowAvx2(Color32* __restrict dst,
                                                      const Color32* __restrict under,
                                                      const Color32* __restrict over, size_t n,
                                                      uint8_t master) {
  const uint32_t w = To256(master);
  const __m256i ws = _mm256_set1_epi16(static_cast<short>(w));
  const __m256i wd = _mm256_set1_epi16(static_cast<short>(256 - w));
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i high = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m256i half = _mm256_set1_epi16(128);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
    const __m256i br = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low), ws),
                         _mm256_mullo_epi16(_mm256_and_si256(d, low), wd)),
        half);
    const __m256i ga = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), ws),
                         _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), wd)),
        half);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_or_si256(_mm256_srli_epi16(br, 8), _mm256_and_si256(ga, high)));
  }
  // The remaining n % 8 pixels go to the SSE2 kernel, which runs one four-pixel iteration when
  // possible and passes the rest to the plain loop.
  CrossfadeRowSse2(dst + i, under + i, over + i, n - i, master);
}

__attribute__((target("avx2"))) void FadeRowFromBlackAvx2(Color32* __restrict dst,
                                                          const Color32* __restrict src,
                                                          size_t n, uint8_t master) {
  const __m256i ws = _mm256_set1_epi16(static_cast<short>(To256(master)));
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i green = _mm256_set1_epi32(0x0000FF00);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i half = _mm256_set1_epi16(128);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i br = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low), ws), half);
    const __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), ws), half);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dst + i),
        _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(br, 8), _mm256_and_si256(g, green)),
                        alpha));
  }
  FadeRowFromBlackSse2(dst + i, src + i, n - i, master);
}
#endif

// A function-local static, so the list is built once, on first use, and that first-use
// initialisation is thread-safe. The order is plain, then sse2, then avx2, and the callers rely on
// the widest kernel being last.
const std::vector<FadeRowKernels>& Kernels() {
  static const std::vector<FadeRowKernels> kernels = [] {
    std::vector<FadeRowKernels> k{{"plain", CrossfadeRowPlain, FadeRowFromBlackPlain}};
#if defined(__SSE2__)
    k.push_back({"sse2", CrossfadeRowSse2, FadeRowFromBlackSse2});
#endif
#if defined(LF_FADE_AVX2)
    // Tested at run time, so the same binary still runs on processors without AVX2 and then uses
    // SSE2.
    if (__builtin_cpu_supports("avx2")) {
      k.push_back({"avx2", CrossfadeRowAvx2, FadeRowFromBlackAvx2});
    }
#endif
    return k;
  }();
  return kernels;
}

}  // namespace

// The span views the static vector, so it stays valid for the rest of the program.
std::span<const FadeRowKernels> AvailableFadeRowKernels() { return Kernels(); }

void CrossfadeRow(Color32* dst, const Color32* under, const Color32* over, size_t n,
                  uint8_t master) {
  // back() is never called on an empty list because the plain entry is always present. The same
  // holds for FadeRowFromBlack.
  Kernels().back().crossfade(dst, under, over, n, master);
}

void FadeRowFromBlack(Color32* dst, const Color32* src, size_t n, uint8_t master) {
  Kernels().back().from_black(dst, src, n, master);
}

}  // namespace lf
