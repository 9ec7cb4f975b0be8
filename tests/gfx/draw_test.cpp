/*
 * Checks the drawing and resampling paths against simpler models. DrawBitmap must match
 * StretchNearest, BlendRect or a per-pixel BlendPixel depending on its mode and filter.
 * ResampleLinear is compared with a bilinear reference for ratios below two. For larger reductions
 * it is compared with a reference built on block averages made by AverageBlocks. It must also give
 * identical results when run with a cancel token, and throw Abandoned when that token stops it.
 */
#include "gfx/draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "gfx/blend.h"
#include "gfx/resample.h"
#include "support/cancel_tokens.h"

namespace lf {
namespace {

// Every channel is random; opaque ORs in 0xFF alpha, and otherwise alpha stays random as well.
Bitmap32 Noise(int32_t w, int32_t h, uint32_t seed, bool opaque = true) {
  std::mt19937 rng(seed);
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.row(y)[x] = rng() | (opaque ? 0xFF000000u : 0u);
  return b;
}

// A smooth picture: bilinear results can be compared closely on it.
Bitmap32 Gradient(int32_t w, int32_t h) {
  // Red climbs from 0 to 255 across the width, green from 0 to 255 down the height, and blue from
  // 0 to 127 along the diagonal. The max(1, …) guards keep one-pixel sides from dividing by zero.
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.row(y)[x] = Argb(255, (x * 255) / std::max(1, w - 1), (y * 255) / std::max(1, h - 1),
                         ((x + y) * 127) / std::max(1, w + h - 2));
  return b;
}

// Sizes are checked without stopping, and the scan runs over a's size. Any pixel of b outside its
// own bounds reads as GetPixel's 0.
int MaxDiff(const Bitmap32& a, const Bitmap32& b) {
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  int worst = 0;
  for (int32_t y = 0; y < a.height(); ++y)
    for (int32_t x = 0; x < a.width(); ++x)
      for (unsigned s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((a.GetPixel(x, y) >> s) & 0xFF) -
                                         int((b.GetPixel(x, y) >> s) & 0xFF)));
  return worst;
}

TEST(DrawBitmap, OpaqueAtOriginCopiesPixelsAndAlpha) {
  const Bitmap32 src = Noise(5, 4, 1, false);
  Bitmap32 dst(7, 3);
  dst.Fill(0xFF123456u);
  // The whole-bitmap overload puts src at the origin. Columns 5 and 6 lie beyond the 5-wide source
  // and keep the fill.
  DrawBitmap(dst, src, {DrawMode::kOpaque, 0, Filter::kLinear});  // master alpha unused
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 7; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), x < 5 ? src.GetPixel(x, y) : 0xFF123456u);
}

TEST(DrawBitmap, BlendFollowsTheBlendRuleAndSkipsZeroMaster) {
  const Bitmap32 src = Noise(6, 5, 2, false);
  const Bitmap32 base = Noise(6, 5, 3);
  for (uint8_t master : {uint8_t{0}, uint8_t{90}, uint8_t{255}}) {
    Bitmap32 dst = base;
    // Both rectangles are 5 × 4, so nothing is scaled: destination (x,y) blends source (x-1, y-1),
    // and a master of 0 must leave base alone.
    DrawBitmap(dst, Rect{1, 1, 6, 5}, src, Rect{0, 0, 5, 4}, {DrawMode::kBlend, master});
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const Color32 want = (x >= 1 && y >= 1 && master != 0)
                                 ? BlendPixel(base.GetPixel(x, y), src.GetPixel(x - 1, y - 1), 255, master)
                                 : base.GetPixel(x, y);
        ASSERT_EQ(dst.GetPixel(x, y), want) << int(master) << " " << x << "," << y;
      }
  }
}

TEST(DrawBitmap, ScaledBlendIsTheResampledPictureBlended) {
  const Bitmap32 src = Noise(8, 6, 4, false);
  const Bitmap32 base = Noise(20, 20, 5);
  // The rectangle is 20 × 12 with three columns off the left edge, and the source is 8 × 6.
  const Rect to{-3, 2, 17, 14};
  for (Filter f : {Filter::kNearest, Filter::kLinear}) {
    Bitmap32 dst = base;
    DrawBitmap(dst, to, src, src.bounds(), {DrawMode::kBlend, 200, f});
    Bitmap32 scaled(20, 20);
    DrawBitmap(scaled, to, src, src.bounds(), {DrawMode::kOpaque, 255, f});
    Bitmap32 want = base;
    // The visible part of the opaquely scaled picture, columns 0 to 16 and rows 2 to 13, blended
    // at master 200, is what the direct scaled blend must produce.
    BlendRect(want, 0, 2, scaled, Rect{0, 2, 17, 14}, 200);
    EXPECT_EQ(dst, want);
  }
}

TEST(DrawBitmap, NearestScalingIsStretchNearest) {
  const Bitmap32 src = Noise(9, 7, 6);
  Bitmap32 a(30, 20), b(30, 20);
  // The call without DrawParams must give exactly StretchNearest's pixels, even with the
  // destination hanging off two edges.
  DrawBitmap(a, Rect{-4, 3, 27, 40}, src, Rect{1, 1, 8, 6});
  StretchNearest(b, Rect{-4, 3, 27, 40}, src, Rect{1, 1, 8, 6});
  EXPECT_EQ(a, b);
}

TEST(DrawBitmap, EmptyRectanglesDrawNothing) {
  const Bitmap32 src = Noise(4, 4, 7);
  const Bitmap32 base = Noise(4, 4, 8);
  // The pairs are a zero-width destination, a zero-width source, and a mirrored destination whose
  // left is past its right.
  for (const auto& [to, from] : {std::pair{Rect{0, 0, 0, 4}, Rect{0, 0, 4, 4}},
                                 std::pair{Rect{0, 0, 4, 4}, Rect{2, 2, 2, 3}},
                                 std::pair{Rect{4, 0, 0, 4}, Rect{0, 0, 4, 4}}}) {
    for (Filter f : {Filter::kNearest, Filter::kLinear}) {
      Bitmap32 dst = base;
      DrawBitmap(dst, to, src, from, {DrawMode::kOpaque, 255, f});
      DrawBitmap(dst, to, src, from, {DrawMode::kBlend, 255, f});
      EXPECT_EQ(dst, base);
    }
  }
}

TEST(ResampleLinear, MatchesTheBilinearReferenceWithinARatioOfTwo) {
  // Up, down by less than 2, mixed, a sub-rectangle, and one placed partly
  // off the destination.
  struct Case {
    Rect to;
    Rect from;
  };
  const Bitmap32 src = Gradient(40, 30);
  // The first and third cases reach past the 50 × 45 destination and so also check clipping.
  for (const Case& c : {Case{{0, 0, 97, 71}, {0, 0, 40, 30}}, Case{{0, 0, 23, 17}, {0, 0, 40, 30}},
                        Case{{0, 0, 60, 20}, {0, 0, 40, 30}}, Case{{5, 4, 50, 40}, {10, 5, 30, 25}},
                        Case{{-13, -7, 44, 33}, {3, 2, 37, 28}}}) {
    Bitmap32 fast(50, 45), slow(50, 45);
    ResampleLinear(fast, c.to, src, c.from);
    ResampleBilinearReference(slow, c.to, src, c.from);
    EXPECT_LE(MaxDiff(fast, slow), 2) << c.to.right << "x" << c.to.bottom;
  }
}

TEST(ResampleLinear, EqualSizesCopyExactly) {
  const Bitmap32 src = Noise(10, 8, 9, false);
  Bitmap32 a(12, 12), b(12, 12);
  // An 8 × 6 source drawn into 8 × 6 is not resampled at all; it must equal a plain CopyRect to
  // the same spot.
  ResampleLinear(a, Rect{2, 3, 10, 9}, src, Rect{1, 1, 9, 7});
  b.CopyRect(src, Rect{1, 1, 9, 7}, 2, 3);
  EXPECT_EQ(a, b);
}

TEST(ResampleLinear, NothingBleedsInFromOutsideTheSourceRectangle) {
  // Left half red, right half blue: the left half stretched stays red.
  Bitmap32 src(8, 4);
  src.FillRect(Rect{0, 0, 4, 4}, 0xFFFF0000u);
  src.FillRect(Rect{4, 0, 8, 4}, 0xFF0000FFu);
  // The 1 × 1 case shrinks the whole 4 × 4 red half into a single pixel, and that pixel still must
  // not pick up blue.
  for (const Rect to : {Rect{0, 0, 37, 19}, Rect{0, 0, 3, 2}, Rect{0, 0, 1, 1}}) {
    Bitmap32 dst(to.right, to.bottom);
    ResampleLinear(dst, to, src, Rect{0, 0, 4, 4});
    for (int32_t y = 0; y < to.bottom; ++y)
      for (int32_t x = 0; x < to.right; ++x) ASSERT_EQ(dst.GetPixel(x, y), 0xFFFF0000u);
  }
}

TEST(ResampleLinear, PixelsSamplingOutsideTheSourceAreLeftAlone) {
  const Bitmap32 src = Gradient(10, 10);
  for (Filter f : {Filter::kNearest, Filter::kLinear}) {
    Bitmap32 dst(20, 20);
    dst.Fill(0x01020304u);
    // Source rectangle twice the bitmap: only the top-left quarter of the
    // destination has samples inside it.
    DrawBitmap(dst, Rect{0, 0, 20, 20}, src, Rect{0, 0, 20, 20}, {DrawMode::kOpaque, 255, f});
    // The sizes are equal, so destination x maps to source x. (9,9) reads the last source pixel,
    // while (10,3) and (3,10) fall past the 10 × 10 bitmap.
    EXPECT_NE(dst.GetPixel(9, 9), 0x01020304u);
    EXPECT_EQ(dst.GetPixel(10, 3), 0x01020304u);
    EXPECT_EQ(dst.GetPixel(3, 10), 0x01020304u);
  }
}

TEST(ResampleLinear, LargeReductionsDoNotAlias) {
  // One-pixel stripes reduced about 6 and 13 times come out an even grey;
  // plain bilinear sampling lands between stripes unevenly and shows them.
  Bitmap32 stripes(780, 390);
  for (int32_t y = 0; y < stripes.height(); ++y)
    for (int32_t x = 0; x < stripes.width(); ++x)
      stripes.row(y)[x] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  for (const Rect to : {Rect{0, 0, 122, 61}, Rect{0, 0, 59, 30}}) {
    Bitmap32 dst(to.right, to.bottom), plain(to.right, to.bottom);
    ResampleLinear(dst, to, stripes, stripes.bounds());
    ResampleBilinearReference(plain, to, stripes, stripes.bounds());
    int lo = 255, hi = 0, plain_spread = 0;
    for (int32_t y = 0; y < to.bottom; ++y)
      for (int32_t x = 0; x < to.right; ++x) {
        lo = std::min(lo, int(GreenOf(dst.GetPixel(x, y))));
        hi = std::max(hi, int(GreenOf(dst.GetPixel(x, y))));
        // plain_spread records how far the reference's green strays from mid-grey 128.
        plain_spread = std::max(plain_spread, std::abs(int(GreenOf(plain.GetPixel(x, y))) - 128));
      }
    // Reduced output must stay within about 10 levels of mid-grey, between 117 and 138.
    EXPECT_GE(lo, 117) << to.right;
    EXPECT_LE(hi, 138) << to.right;
    EXPECT_GT(plain_spread, 50) << to.right;  // the fault the reduction step prevents
  }
}

TEST(AverageBlocks, MatchesExactAverages) {
  // Sizes that split evenly agree with plain averages within 1 (the
  // halvings round up vertically and down horizontally); uneven edges give
  // the last row or column more weight, so compare those on a smooth picture.
  const Bitmap32 noise = Noise(64, 48, 10, false);
  for (const auto& [kx, ky] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{0, 2}, std::pair{3, 3},
                               std::pair{4, 0}}) {
    // kx and ky are powers of two, so blocks are (1 << kx) × (1 << ky); for example (0, 2)
    // averages columns of 4 pixels.
    EXPECT_LE(MaxDiff(AverageBlocks(noise, noise.bounds(), kx, ky),
                      BoxReduceReference(noise, noise.bounds(), 1 << kx, 1 << ky)),
              1)
        << kx << "," << ky;
  }
  const Bitmap32 smooth = Gradient(203, 77);
  const Rect area{3, 2, 203, 75};
  // The area is 200 × 73. Blocks 4 wide divide 200 evenly, but blocks 8 tall leave 73 = 9 × 8 + 1,
  // so the uneven bottom edge is checked on the smooth picture with a tolerance of 2.
  EXPECT_LE(MaxDiff(AverageBlocks(smooth, area, 2, 3), BoxReduceReference(smooth, area, 4, 8)), 2);
}

TEST(ResampleLinear, LargeReductionsMatchTheirReference) {
  // Noise for sizes whose blocks come out even, a gradient otherwise.
  struct Case {
    // Holds a reference, so noise and smooth must outlive the loop over the cases.
    const Bitmap32& src;
    Rect to;
    Rect from;
  };
  const Bitmap32 noise = Noise(256, 128, 11);
  const Bitmap32 smooth = Gradient(301, 207);
  // The reductions run about 4.3 × 4.3, 8.3 × 1.3, 6.5 × 7.2 and 100 × 100. The third is also
  // partly off the destination.
  for (const Case& c : {Case{noise, {0, 0, 60, 30}, {0, 0, 256, 128}},
                        Case{noise, {0, 0, 31, 100}, {0, 0, 256, 128}},
                        Case{smooth, {-5, 3, 40, 29}, {7, 2, 300, 190}},
                        Case{smooth, {0, 0, 3, 2}, {0, 0, 301, 207}}}) {
    // 45 × 105 is large enough to hold the largest destination rectangle, 31 × 100.
    Bitmap32 fast(45, 105), slow(45, 105);
    ResampleLinear(fast, c.to, c.src, c.from);
    ResampleLinearReference(slow, c.to, c.src, c.from);
    EXPECT_LE(MaxDiff(fast, slow), 3) << c.to.right << "x" << c.to.bottom;
  }
}

TEST(ResampleLinear, ACancelTokenChangesNothingAndStopsTheWorkBetweenBands) {
  // An enlargement (pixman alone) and a large reduction (averaged in strips).
  struct Case {
    Bitmap32 src;
    Rect to;
  };
  // The second case shrinks 256 × 1000 to 64 × 100, starting four columns off the left edge.
  const Case cases[] = {{Gradient(40, 30), {0, 0, 97, 200}}, {Noise(256, 1000, 3), {-4, 0, 60, 100}}};
  for (const Case& c : cases) {
    Bitmap32 whole(60, 200), banded(60, 200);
    ResampleLinear(whole, c.to, c.src, c.src.bounds());
    test::CountingToken clear;
    // With the clear token the output must match the untokened run exactly, and looks() must reach
    // at least 3.
    ResampleLinear(banded, c.to, c.src, c.src.bounds(), &clear);
    EXPECT_EQ(banded, whole);
    EXPECT_GE(clear.looks(), 3u);
    test::CountingToken stop(2);
    // A token built with 2 must make ResampleLinear throw Abandoned. What is left in banded after
    // the throw is not checked.
    EXPECT_THROW(ResampleLinear(banded, c.to, c.src, c.src.bounds(), &stop), Abandoned);
  }
}

TEST(ResampleLinear, VeryLargeReductionsAverageEverything) {
  // 4000 × 3 down to 1 × 1 takes several reduction passes.
  Bitmap32 src(4000, 3);
  for (int32_t x = 0; x < 4000; ++x)
    for (int32_t y = 0; y < 3; ++y) src.row(y)[x] = (x % 4 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
  Bitmap32 dst(1, 1);
  ResampleLinear(dst, Rect{0, 0, 1, 1}, src, src.bounds());
  EXPECT_NEAR(int(RedOf(dst.GetPixel(0, 0))), 64, 3);
}

}  // namespace
}  // namespace lf
