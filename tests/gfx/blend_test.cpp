/*
 * Holds the fixed-point blend functions to the exact rule and to one another. BlendPixelReference
 * is the yardstick for BlendPixel. BlendPixel is then the yardstick for the row kernels BlendRow,
 * BlendRowMasked and MixRow, which must match it bit for bit. The bitmap-level BlendRect,
 * BlendMasked, FillMasked and Mix are checked for clipping and placement, and ChannelOf for byte
 * extraction.
 */
#include "gfx/blend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace lf {
namespace {

// Returns the largest absolute difference across the four 8-bit channels, alpha included, reading
// them at shifts 0, 8, 16 and 24.
int MaxChannelDiff(Color32 a, Color32 b) {
  int worst = 0;
  for (unsigned s = 0; s < 32; s += 8) {
    worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  }
  return worst;
}

TEST(Blend, FixedPointStaysCloseToTheExactRule) {
  // The levels gather at both ends and around the midpoint, so the extremes and the middle of the
  // range are all covered.
  const uint32_t levels[] = {0, 1, 2, 3, 64, 127, 128, 129, 191, 200, 253, 254, 255};
  // The fixed seed makes the random colours, and any failure they cause, repeat from run to run.
  std::mt19937 rng(7);
  int worst_plain = 0, worst_masked = 0;
  for (uint32_t sa : levels) {
    for (uint32_t master : levels) {
      for (uint32_t mask : levels) {
        for (int k = 0; k < 40; ++k) {
          const Color32 d = rng();
          const Color32 s = (rng() & 0x00FFFFFFu) | (sa << 24);
          const int diff = MaxChannelDiff(BlendPixel(d, s, mask, master),
                                          BlendPixelReference(d, s, mask, master));
          // Full-mask results are tracked apart from masked ones, because masked results may drift
          // one step further (2 against 1).
          int& worst = mask == 255 ? worst_plain : worst_masked;
          worst = std::max(worst, diff);
        }
      }
    }
  }
  EXPECT_LE(worst_plain, 1);
  EXPECT_LE(worst_masked, 2);
}

TEST(Blend, EndpointsAreExact) {
  const Color32 d = 0x80102030u, s = 0xFFA0B0C0u;
  EXPECT_EQ(BlendPixel(d, s, 255, 255), s);                  // full weight: the source
  EXPECT_EQ(BlendPixel(d, s, 255, 0), d);                    // no weight: untouched
  EXPECT_EQ(BlendPixel(d, s & 0x00FFFFFFu, 255, 255), d);    // transparent source
  EXPECT_EQ(BlendPixel(d, s, 0, 255), d);                    // zero mask
  // Alpha only ever grows: an opaque destination stays opaque.
  EXPECT_EQ(AlphaOf(BlendPixel(0xFF000000u, 0x10FFFFFFu, 255, 255)), 255u);
  // A clear destination under a half-alpha source takes on the source alpha, 128.
  EXPECT_EQ(AlphaOf(BlendPixel(0x00000000u, 0x80FFFFFFu, 255, 255)), 128u);
}

TEST(Blend, FadeWeightIsMasterOver255ForOpaquePictures) {
  // The fades rely on w = master / 255 once both pictures are opaque.
  for (uint32_t v : {3u, 23u, 126u, 127u, 191u, 254u}) {
    // Black under opaque white at weight v should give blue close to v; for example, v = 127 gives
    // about 127.
    const Color32 out = BlendPixel(0xFF000000u, 0xFFFFFFFFu, 255, v);
    EXPECT_NEAR(int(BlueOf(out)), 255.0 * v / 255.0, 1.0) << v;
    EXPECT_EQ(AlphaOf(out), 255u);
  }
}

TEST(Blend, RowKernelsMatchTheScalarModelExactly) {
  std::mt19937 rng(11);
  // Runs of opaque, clear and mixed alpha, and of full, zero and mixed mask,
  // so that every shortcut of the vector path is taken; odd lengths reach
  // the scalar tail.
  auto alpha_of = [&](size_t i) -> uint32_t {
    // Alpha comes in runs of 8: pixels 0 to 7 are opaque, 8 to 15 clear, 16 to 23 random, and then
    // the cycle repeats. The mask below cycles the same way in runs of 12.
    switch ((i / 8) % 3) {
      case 0: return 255;
      case 1: return 0;
      default: return rng() & 0xFF;
    }
  };
  auto mask_of = [&](size_t i) -> uint8_t {
    switch ((i / 12) % 3) {
      case 0: return 255;
      case 1: return 0;
      default: return static_cast<uint8_t>(rng());
    }
  };
  // Length 0 checks that an empty row is accepted, and the lengths that are not multiples of 4
  // leave a remainder for the tail loop.
  for (size_t n : {0u, 1u, 3u, 4u, 5u, 17u, 64u, 203u}) {
    for (uint8_t master : {uint8_t{0}, uint8_t{1}, uint8_t{128}, uint8_t{255}}) {
      std::vector<Color32> src(n), dst(n);
      std::vector<uint8_t> mask(n);
      for (size_t i = 0; i < n; ++i) {
        src[i] = (rng() & 0x00FFFFFFu) | (alpha_of(i) << 24);
        dst[i] = rng();
        mask[i] = mask_of(i);
      }
      // The mixed row starts as a filler pattern. MixRow takes its under-layer from the separate
      // dst buffer, so every pixel must be overwritten with the same value BlendRow gives in
      // place.
      std::vector<Color32> plain = dst, masked = dst, mixed(n, 0x5A5A5A5Au);
      BlendRow(plain.data(), src.data(), n, master);
      BlendRowMasked(masked.data(), src.data(), mask.data(), n, master);
      MixRow(mixed.data(), dst.data(), src.data(), n, master);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(plain[i], BlendPixel(dst[i], src[i], 255, master)) << n << " " << i;
        ASSERT_EQ(masked[i], BlendPixel(dst[i], src[i], mask[i], master)) << n << " " << i;
        ASSERT_EQ(mixed[i], plain[i]) << n << " " << i;
      }
    }
  }
}

TEST(Blend, RectAndMaskedBlendsClipAndPlace) {
  Bitmap32 src(4, 3);
  src.Fill(0xFFFFFFFFu);
  Bitmap32 dst(5, 5);
  dst.Fill(0xFF000000u);
  BlendRect(dst, 3, -1, src, src.bounds(), 255);  // only (3..4, 0..1) lands
  EXPECT_EQ(dst.GetPixel(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(dst.GetPixel(4, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dst.GetPixel(2, 0), 0xFF000000u);
  // (3,2) would need source row 3, but src has only rows 0 to 2.
  EXPECT_EQ(dst.GetPixel(3, 2), 0xFF000000u);

  dst.Fill(0xFF000000u);
  Mask8 mask(2, 3);  // narrower than src: its third column is not drawn
  mask.Fill(255);
  mask.row(1)[1] = 0;
  // The 2 × 3 mask placed at (1,1) covers destination columns 1 to 2 and rows 1 to 3, so mask
  // (1,1) matches destination (2,2).
  BlendMasked(dst, 1, 1, src, mask, 255);
  EXPECT_EQ(dst.GetPixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dst.GetPixel(2, 2), 0xFF000000u);  // mask 0
  EXPECT_EQ(dst.GetPixel(3, 1), 0xFF000000u);  // beyond the mask
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFF000000u);

  dst.Fill(0xFF000000u);
  Mask8 coverage(2, 1);
  coverage.row(0)[0] = 255;
  coverage.row(0)[1] = 128;
  FillMasked(dst, -1, 4, coverage, 0xFFFF0000u);  // first column off the bitmap
  // Coverage column 1 (128) lands at x = 0 and gives a half-weight red. Column 0 would land at x =
  // -1 and is dropped.
  EXPECT_EQ(dst.GetPixel(0, 4), BlendPixel(0xFF000000u, 0xFFFF0000u, 128, 255));
  EXPECT_EQ(dst.GetPixel(1, 4), 0xFF000000u);
}

TEST(Blend, MixCoversTheSharedAreaAndCopiesAtZero) {
  Bitmap32 under(4, 3), over(3, 4), dst(5, 5);
  under.Fill(0xFF000000u);
  over.Fill(0xFFFFFFFFu);
  dst.Fill(0x12345678u);
  // Only the overlap of the 4 × 3 and 3 × 4 pictures, columns and rows 0 to 2, is written.
  Mix(dst, under, over, 128);
  EXPECT_EQ(dst.GetPixel(2, 2), BlendPixel(0xFF000000u, 0xFFFFFFFFu, 255, 128));
  EXPECT_EQ(dst.GetPixel(3, 0), 0x12345678u);  // outside `over`
  EXPECT_EQ(dst.GetPixel(0, 3), 0x12345678u);  // outside `under`
  // At master 0 the result is the under picture copied exactly.
  Mix(dst, under, over, 0);
  EXPECT_EQ(dst.GetPixel(1, 1), 0xFF000000u);
}

TEST(Blend, ChannelOfTakesOneByte) {
  Bitmap32 b(2, 1);
  b.SetPixel(0, 0, 0x11223344u);
  b.SetPixel(1, 0, 0xAABBCCDDu);
  // The channel index counts bytes from the low end: 0 is blue and 3 is alpha.
  const Mask8 blue = ChannelOf(b, 0), alpha = ChannelOf(b, 3);
  EXPECT_EQ(blue.Get(0, 0), 0x44);
  EXPECT_EQ(blue.Get(1, 0), 0xDD);
  EXPECT_EQ(alpha.Get(1, 0), 0xAA);
}

}  // namespace
}  // namespace lf
