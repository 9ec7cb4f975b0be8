/*
 * Checks picture blending and the background drawer. BlendPicture stretches a picture into a
 * rectangle of the frame and mixes it with the pixels already there according to a mask, which is
 * also stretched over the rectangle. Its one-pass path must stay within four levels of
 * BlendPictureReference, and ComposeOrFallBack must paint the plain picture when composition
 * throws. The row and plane helpers BlendRowByMask, ApplyMaskAlpha and StretchLinear are tested
 * directly. DrawBackgroundPicture is checked for tiling, fitting, centring and transparency.
 */
#include "slideshow/picture_blend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/trace.h"
#include "codec/picture.h"
#include "slideshow/background.h"
#include "slideshow/linear_scale.h"

namespace lf {
namespace {

constexpr Color32 kBackground = Argb(255, 10, 20, 30);
constexpr Color32 kPicture = Argb(255, 200, 150, 100);

Bitmap32 Filled(int32_t w, int32_t h, Color32 c) {
  Bitmap32 b(w, h);
  b.Fill(c);
  return b;
}

int MaxChannelDistance(Color32 a, Color32 b) {
  int d = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return d;
}

// A uniform picture through a uniform mask: inside the rectangle the frame
// shows the picture, the background or a mix; outside it is untouched.
TEST(BlendPicture, MaskColoursDecideWhatShows) {
  // The mask's weight is its blue channel scaled by its alpha. White, pure blue and opaque blue
  // therefore show the picture, while yellow, red, black and blue at alpha 0 show the background.
  // Grey 128 and blue at alpha 128 give about half: (200 + 10) / 2 = 105, (150 + 20) / 2 = 85 and
  // (100 + 30) / 2 = 65.
  const Color32 half = Argb(255, 105, 85, 65);
  struct Case {
    const char* name;
    Color32 mask;
    Color32 inside;
  } cases[] = {
      {"white", kWhite32, kPicture},
      {"black", kBlack32, kBackground},
      {"pure blue", Argb(255, 0, 0, 255), kPicture},
      {"pure yellow", Argb(255, 255, 255, 0), kBackground},
      {"pure red", Argb(255, 255, 0, 0), kBackground},
      {"grey", Argb(255, 128, 128, 128), half},
      {"blue without alpha", Argb(0, 0, 0, 255), kBackground},
      {"blue at half alpha", Argb(128, 0, 0, 255), half},
  };
  // Rect holds left, top, right and bottom, so this rectangle covers columns 3 to 12 and rows 2 to
  // 9 of the 16 × 12 frame; the 3 × 3 mask and the 5 × 4 picture are both stretched over it.
  const Rect rect{3, 2, 13, 10};
  for (const Case& c : cases) {
    Bitmap32 frame = Filled(16, 12, kBackground);
    const Bitmap32 mask = Filled(3, 3, c.mask);
    BlendPicture(Filled(5, 4, kPicture), frame, rect, &mask);
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const Color32 expected = rect.Contains(x, y) ? c.inside : kBackground;
        // One level of slack per channel allows for rounding in the mix.
        ASSERT_LE(MaxChannelDistance(frame.GetPixel(x, y), expected), 1)
            << c.name << " at " << x << "," << y << std::hex << " " << frame.GetPixel(x, y);
      }
    }
  }
}

TEST(BlendPicture, WithoutMaskTheOpaquePictureFillsTheRectangle) {
  Bitmap32 frame = Filled(8, 8, kBackground);
  // The picture's own alpha does not matter.
  BlendPicture(Filled(2, 2, kPicture & 0x00FFFFFFu), frame, Rect{-2, 1, 5, 4}, nullptr);
  // The rectangle starts at column -2 and is cut at the frame's edge, which leaves columns 0 to 4
  // of rows 1 to 3. The picture arrives opaque even though its alpha was cleared.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(frame.GetPixel(x, y), (Rect{0, 1, 5, 4}.Contains(x, y) ? kPicture : kBackground));
}

TEST(BlendPicture, AnEmptyMaskHidesThePicture) {
  Bitmap32 frame = Filled(8, 8, kBackground);
  const Bitmap32 empty;
  // An empty mask differs from no mask: passing it leaves the frame exactly as it was.
  BlendPicture(Filled(2, 2, kPicture), frame, Rect{0, 0, 8, 8}, &empty);
  EXPECT_TRUE(frame == Filled(8, 8, kBackground));
}

TEST(BlendPicture, TheMaskIsStretchedOverThePicturesRectangle) {
  // A mask black on the left, white on the right, stretched over 100 columns:
  // the picture fades in from left to right.
  Bitmap32 mask(2, 1);
  mask.SetPixel(0, 0, kBlack32);
  mask.SetPixel(1, 0, kWhite32);
  Bitmap32 frame = Filled(120, 4, kBlack32);
  // Columns 10 to 109 receive the picture. Column 10 takes the mask's black end, column 109 its
  // white end, and column 60, halfway between them, about 128.
  BlendPicture(Filled(7, 7, kWhite32), frame, Rect{10, 0, 110, 4}, &mask);
  EXPECT_EQ(frame.GetPixel(9, 1), kBlack32);
  EXPECT_EQ(frame.GetPixel(10, 1), kBlack32);
  EXPECT_EQ(frame.GetPixel(109, 1), kWhite32);
  EXPECT_EQ(frame.GetPixel(110, 1), kBlack32);
  for (int32_t x = 11; x < 110; ++x) EXPECT_GE(BlueOf(frame.GetPixel(x, 2)), BlueOf(frame.GetPixel(x - 1, 2)));
  EXPECT_NEAR(static_cast<int>(BlueOf(frame.GetPixel(60, 2))), 128, 3);
}

Bitmap32 Noise(int32_t w, int32_t h, Random& random, bool opaque) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Two 16-bit draws make one 32-bit pixel with a random alpha; when opaque is set, alpha is
      // forced to 255.
      const auto v = static_cast<Color32>(random.Next(0x10000) << 16 | random.Next(0x10000));
      b.SetPixel(x, y, opaque ? v | 0xFF000000u : v);
    }
  return b;
}

// The one-pass composition against the step-by-step one over random
// pictures, masks and rectangles: enlarged, reduced, unscaled, cut off. On
// noise a misplaced mask or picture differs by tens of levels; the two
// bilinear filters' weight precisions differ by a few. Masks are stretched
// row by row as needed, or reduced whole first when they are much larger.
TEST(BlendPicture, OnePassMatchesTheStepByStepComposition) {
  Random random(42);
  const Rect rects[] = {{0, 0, 40, 30}, {5, 3, 37, 20}, {-7, -4, 30, 40}, {12, 9, 19, 14}, {3, 3, 24, 21}};
  for (const Rect& rect : rects) {
    for (int trial = 0; trial < 4; ++trial) {
      // Even trials give an opaque picture and the first two trials an opaque mask, so the alpha
      // paths are covered both ways.
      const Bitmap32 picture = Noise(1 + random.Next(30), 1 + random.Next(30), random, trial % 2 == 0);
      const Bitmap32 mask = Noise(1 + random.Next(12), 1 + random.Next(12), random, trial < 2);
      // Large enough to be reduced by more than 2 onto every rectangle but the first.
      const Bitmap32 big_mask = Noise(95, 70, random, trial < 2);
      const Bitmap32 frame = Noise(40, 30, random, true);
      // Each trial blends the same picture and rectangle three times: through a small mask,
      // through a large mask and with no mask.
      for (const Bitmap32* m : {&mask, &big_mask, static_cast<const Bitmap32*>(nullptr)}) {
        Bitmap32 fast = frame, slow = frame;
        BlendPicture(picture, fast, rect, m);
        BlendPictureReference(picture, slow, rect, m);
        for (int32_t y = 0; y < 30; ++y)
          for (int32_t x = 0; x < 40; ++x)
            ASSERT_LE(MaxChannelDistance(fast.GetPixel(x, y), slow.GetPixel(x, y)), 4)
                << "rect " << rect.left << "," << rect.top << " at " << x << "," << y << " " << picture.width() << "x" << picture.height() << " " << std::hex << fast.GetPixel(x, y) << " " << slow.GetPixel(x, y) << std::dec;
      }
    }
  }
}

TEST(BlendPicture, FallsBackToThePlainPictureWhenTheCompositionFails) {
  Bitmap32 frame = Filled(6, 6, kBackground);
  // The picture's own alpha does not matter here either.
  detail::ComposeOrFallBack(Filled(2, 2, kPicture & 0x00FFFFFFu), frame, Rect{1, 1, 5, 5},
                            [] { throw std::length_error("no room"); });
  // The composition throws length_error, so ComposeOrFallBack paints the plain, opaque picture
  // over columns and rows 1 to 4 and leaves the border untouched.
  EXPECT_EQ(frame.GetPixel(0, 0), kBackground);
  EXPECT_EQ(frame.GetPixel(1, 1), kPicture);
  EXPECT_EQ(frame.GetPixel(4, 4), kPicture);
  EXPECT_EQ(frame.GetPixel(5, 5), kBackground);
}

TEST(BlendRowByMask, EndsOfTheMaskTakeEitherSideExactly) {
  std::vector<Color32> target(64), source(64);
  std::vector<uint8_t> mask(64);
  Random random(3);
  for (size_t i = 0; i < 64; ++i) {
    target[i] = static_cast<Color32>(random.Next(0x10000) << 16 | random.Next(0x10000)) | 0xFF000000u;
    source[i] = static_cast<Color32>(random.Next(0x10000) << 16 | random.Next(0x10000));
    mask[i] = i % 2 ? 255 : 0;
  }
  const std::vector<Color32> before = target;
  // The same mask is passed twice, over the range 0 to 64. An entry of 255 takes the source pixel
  // with its alpha forced to 255, and an entry of 0 keeps the target pixel unchanged.
  detail::BlendRowByMask(target.data(), source.data(), mask.data(), mask.data(), 0, 64);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(target[i], i % 2 ? source[i] | 0xFF000000u : before[i]) << i;
}

TEST(ApplyMaskAlpha, AlphaBecomesTheMasksBlueAndColoursStay) {
  Bitmap32 target = Filled(3, 2, Argb(255, 1, 2, 3));
  Bitmap32 mask(3, 2);
  // Only the mask's blue channel sets the alpha: blue 77, with red and green at 9, gives alpha 77,
  // and yellow gives alpha 0. Pixel (1, 0) of the mask is never set, reads as zero and gives alpha
  // 0.
  mask.SetPixel(0, 0, Argb(255, 9, 9, 77));
  mask.SetPixel(1, 1, Argb(255, 255, 255, 0));
  mask.SetPixel(2, 0, kWhite32);
  ApplyMaskAlpha(target, &mask);
  EXPECT_EQ(target.GetPixel(0, 0), Argb(77, 1, 2, 3));
  EXPECT_EQ(target.GetPixel(1, 1), Argb(0, 1, 2, 3));
  EXPECT_EQ(target.GetPixel(2, 0), Argb(255, 1, 2, 3));
  EXPECT_EQ(target.GetPixel(1, 0), Argb(0, 1, 2, 3));
  Bitmap32 untouched = target;
  // A null mask leaves the target unchanged.
  ApplyMaskAlpha(untouched, nullptr);
  EXPECT_TRUE(untouched == target);
}

TEST(StretchLinear, KeepsSizeEnlargesSmoothlyAndReducesWithoutAliasing) {
  Random random(5);
  Plane8 noise(9, 7);
  for (auto& v : noise.data) v = static_cast<uint8_t>(random.Next(256));
  Plane8 same(9, 7);
  // When the size stays the same, the output equals the input exactly.
  StretchLinear(same, Rect{0, 0, 9, 7}, noise);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(same.row(y)[x], noise.row(y)[x]);

  Plane8 ramp(2, 1);
  ramp.row(0)[1] = 255;
  Plane8 wide(8, 1);
  // A 2-pixel ramp enlarged to 8 pixels keeps its end values exactly and rises without dips
  // between them.
  StretchLinear(wide, Rect{0, 0, 8, 1}, ramp);
  EXPECT_EQ(wide.row(0)[0], 0);
  EXPECT_EQ(wide.row(0)[7], 255);
  for (int32_t x = 1; x < 8; ++x) EXPECT_GE(wide.row(0)[x], wide.row(0)[x - 1]);

  // A one-pixel checkerboard reduced eightfold is an even grey, not a pattern.
  Plane8 checker(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) checker.row(y)[x] = (x + y) % 2 ? 255 : 0;
  Plane8 small(8, 8);
  // Each output pixel covers an 8 × 8 block of the checkerboard, with 32 zeros and 32 values of
  // 255, so it lands within one level of 128. Sampling one source pixel per output at (8x, 8y)
  // would give 0 everywhere, because 8x + 8y is always even.
  StretchLinear(small, Rect{0, 0, 8, 8}, checker);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_NEAR(small.row(y)[x], 128, 1);
}

// Width and height are set apart from the bitmap, so a test can record a file size that differs
// from the decoded size.
Picture PictureOf(Bitmap32 b, PictureAlpha alpha = PictureAlpha::kOpaque) {
  Picture p;
  p.width = b.width();
  p.height = b.height();
  p.bitmap = std::move(b);
  p.alpha = alpha;
  return p;
}

TEST(DrawBackgroundPicture, TilesFromTheCorner) {
  Bitmap32 picture(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) picture.SetPixel(x, y, Argb(255, 0, static_cast<uint32_t>(y), static_cast<uint32_t>(x)));
  Bitmap32 canvas = Filled(7, 5, kBackground);
  // Mode 0 tiles from the top-left corner, so canvas pixel (x, y) takes picture pixel (x % 3, y %
  // 2).
  DrawBackgroundPicture(canvas, 7, 5, PictureOf(picture), 0);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(canvas.GetPixel(x, y), picture.GetPixel(x % 3, y % 2));

  Bitmap32 untouched = Filled(7, 5, kBackground);
  // An empty picture leaves the canvas unchanged.
  DrawBackgroundPicture(untouched, 7, 5, PictureOf(Bitmap32()), 0);
  EXPECT_TRUE(untouched == Filled(7, 5, kBackground));
}

TEST(DrawBackgroundPicture, FitsOrCentres) {
  std::vector<std::string> lines;
  // Captures trace lines in a vector and keeps the previous sink, so it can be restored after the
  // cases.
  const TraceSink old = SetTraceSink([&](std::string_view l) { lines.emplace_back(l); });
  struct Case {
    int32_t mode;
    int32_t pw, ph;
    Rect covered;
  } cases[] = {
      {1, 20, 10, {0, 25, 100, 75}},    // fitted
      {2, 20, 10, {40, 45, 60, 55}},    // centred, unscaled
      {-3, 20, 10, {40, 45, 60, 55}},   // any other mode centres too
      {2, 400, 100, {0, 37, 100, 62}},  // too large: fitted
  };
  // Worked cases: mode 1 fits 20 × 10 to 100 × 50, centred in rows 25 to 74. Mode 2 centres it
  // unscaled in columns 40 to 59 and rows 45 to 54. A 400 × 100 picture is too large to centre, so
  // it is fitted to 100 × 25 in rows 37 to 61.
  for (const Case& c : cases) {
    Bitmap32 canvas = Filled(100, 100, kBackground);
    DrawBackgroundPicture(canvas, 100, 100, PictureOf(Filled(c.pw, c.ph, kPicture)), c.mode);
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 100; ++x)
        ASSERT_EQ(canvas.GetPixel(x, y), c.covered.Contains(x, y) ? kPicture : kBackground)
            << "mode " << c.mode << " at " << x << "," << y;
  }
  SetTraceSink(old);
  // Only the first traced line is checked; it comes from the first case, mode 1.
  EXPECT_EQ(lines.front(), "Stretch mode = 1");
}

TEST(DrawBackgroundPicture, UnscaledKeepsTransparencyScaledGoesOverBlack) {
  const Picture clear = PictureOf(Filled(10, 10, Argb(0, 255, 255, 255)), PictureAlpha::kTransparency);
  Bitmap32 tiled = Filled(10, 10, kBackground);
  DrawBackgroundPicture(tiled, 10, 10, clear, 0);
  // Unscaled tiling keeps the picture's alpha, so a fully clear picture leaves the background
  // visible.
  EXPECT_EQ(tiled.GetPixel(5, 5), kBackground);
  Bitmap32 fitted = Filled(20, 20, kBackground);
  DrawBackgroundPicture(fitted, 20, 20, clear, 1);
  // Once scaled, the same clear picture is laid over black, so the canvas turns black.
  EXPECT_EQ(fitted.GetPixel(5, 5), kBlack32);
}

TEST(DrawBackgroundPicture, APictureDecodedSmallerKeepsItsFileSize) {
  Picture reduced = PictureOf(Filled(5, 5, kPicture));
  reduced.width = reduced.height = 10;
  Bitmap32 canvas = Filled(30, 30, kBackground);
  // The picture is centred at its recorded 10 × 10 size, not at its 5 × 5 bitmap size, so on a 30
  // × 30 canvas it fills columns 10 to 19.
  DrawBackgroundPicture(canvas, 30, 30, reduced, 2);
  EXPECT_EQ(canvas.GetPixel(9, 15), kBackground);
  EXPECT_EQ(canvas.GetPixel(10, 15), kPicture);
  EXPECT_EQ(canvas.GetPixel(19, 15), kPicture);
  EXPECT_EQ(canvas.GetPixel(20, 15), kBackground);
}

}  // namespace
}  // namespace lf
