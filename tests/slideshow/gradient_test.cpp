/*
 * Checks the gradient painter: MulDiv rounding, the mapping from gradient styles to codes, and how
 * FillGradient places its bands, keeps symmetry, fills uniform and thin areas and limits what it
 * paints, for each code. The Gradient helper paints a fresh bitmap of the given size with one
 * code. Most tests read single pixels back through GetPixel and compare them with Argb values. One
 * test compares the one-pass painter FillShapes with FillShapesReference over the same shape list
 * from GradientShapes, so a change to either must keep their outputs equal.
 */
#include "slideshow/gradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace lf {
namespace {

// GdiColor holds red in its low byte and blue in its third byte, so 0x0000FF is red and 0xFF0000
// is blue; the vertical test below reads kRed back as Argb(255, 255, 0, 0).
constexpr GdiColor kRed = 0x0000FF;
constexpr GdiColor kBlue = 0xFF0000;
constexpr GdiColor kBlack = 0x000000;
constexpr GdiColor kWhite = 0xFFFFFF;

Bitmap32 Gradient(uint8_t code, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  FillGradient(b, code, c1, c2, Rect{0, 0, w, h});
  return b;
}

// Worked cases: 1 × 1 / 2 = 0.5 rounds to 1, and -1 × 1 / 2 rounds to -1; 3 / 2 = 1.5 gives 2; 255
// × 1000 / 256 = 996.09 gives 996. A zero divisor (5, 7, 0) returns -1, and so does a quotient
// beyond 32 bits (0x40000000 × 8 = 2^33).
TEST(MulDiv, RoundsHalvesAwayFromZeroAndFlagsBadDivisors) {
  struct Case {
    int32_t a, b, c, expected;
  } cases[] = {
      {128, -255, 255, -128}, {128, 255, 255, 128}, {1, 1, 2, 1},   {-1, 1, 2, -1},
      {3, 1, 2, 2},           {-3, 1, 2, -2},       {5, 7, 0, -1},  {0x40000000, 8, 1, -1},
      {255, 1000, 256, 996},  {1, 1000, 256, 4},    {-6, 2, -4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(GradientStyleMap, MapsStylesAndTreatsUnknownStylesAsStyleZero) {
  // Styles 0 and 2 both give code 0, and styles 6 to 8 give codes 5, 10 and 12, so the codes are
  // not contiguous.
  const uint8_t expected[] = {0, 1, 0, 2, 3, 4, 5, 10, 12};
  for (int32_t style = 0; style <= 8; ++style) EXPECT_EQ(GradientCodeForStyle(style), expected[style]);
  for (int32_t style : {9, 255, -1, 1000}) EXPECT_EQ(GradientCodeForStyle(style), 0) << style;
}

TEST(FillGradient, HorizontalBandsOnAWidthOf1024AreFourPixelsWithGreyLevelI) {
  const Bitmap32 b = Gradient(0, kBlack, kWhite, 1024, 3);
  for (int32_t x = 0; x < 1024; ++x) {
    // Black to white over 1024 columns: 1024 / 256 = 4, so column x has grey level x / 4, and
    // column 1023 is level 255.
    const uint32_t band = static_cast<uint32_t>(x / 4);
    EXPECT_EQ(b.GetPixel(x, 2), Argb(255, band, band, band)) << x;
  }
}

TEST(FillGradient, HorizontalBandsOnAWidthOf1000AreThreeOrFourPixelsWithoutGaps) {
  const Bitmap32 b = Gradient(0, kBlack, kWhite, 1000, 2);
  // Counts how many columns each grey level covers. Since 1000 / 256 ≈ 3.9, each of the 256 levels
  // must span three or four columns, rising from left to right with none skipped.
  std::map<uint32_t, int> widths;
  uint32_t previous = 0;
  for (int32_t x = 0; x < 1000; ++x) {
    const Color32 p = b.GetPixel(x, 1);
    ASSERT_EQ(RedOf(p), BlueOf(p));
    ASSERT_GE(BlueOf(p), previous);
    previous = BlueOf(p);
    ++widths[BlueOf(p)];
  }
  ASSERT_EQ(widths.size(), 256u);
  for (const auto& [level, width] : widths) EXPECT_TRUE(width == 3 || width == 4) << level;
}

TEST(FillGradient, VerticalRedToBlueBand128IsHalfWay) {
  const Bitmap32 b = Gradient(1, kRed, kBlue, 5, 256);
  EXPECT_EQ(b.GetPixel(2, 0), Argb(255, 255, 0, 0));
  // Row 128 of 256 is halfway: red has fallen to 127 and blue has risen to 128, so the two
  // channels still sum to 255.
  EXPECT_EQ(b.GetPixel(2, 128), Argb(255, 127, 0, 128));
  EXPECT_EQ(b.GetPixel(2, 255), Argb(255, 0, 0, 255));
}

TEST(FillGradient, VerticalMirrorOn768RowsMeetsInTheMiddle) {
  // Code 4 runs from colour 1 at the top and bottom edges to colour 2 in the middle. With 768
  // rows, the two middle rows 383 and 384 are both white, and each row y matches row 767 - y.
  const Bitmap32 b = Gradient(4, kBlack, kWhite, 4, 768);
  EXPECT_EQ(b.GetPixel(0, 0), kBlack32);
  EXPECT_EQ(b.GetPixel(3, 767), kBlack32);
  EXPECT_EQ(b.GetPixel(1, 383), kWhite32);
  EXPECT_EQ(b.GetPixel(1, 384), kWhite32);
  for (int32_t y = 0; y < 384; ++y) EXPECT_EQ(b.GetPixel(0, y), b.GetPixel(0, 767 - y)) << y;
}

// Returns the largest absolute difference across the four 8-bit channels, alpha included, for use
// as a tolerance.
int MaxChannelDistance(Color32 a, Color32 b) {
  int d = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return d;
}

// Where each code puts its two colours: the places named first get colour 1,
// those named last colour 2 (near the middle within a few steps).
TEST(FillGradient, EveryCodePutsItsColoursInTheirPlaces) {
  constexpr int32_t w = 200, h = 120;
  const Color32 one = FromGdiColor(kRed), two = FromGdiColor(kBlue);
  struct Case {
    uint8_t code;
    int32_t x, y;
    Color32 expected;
  } cases[] = {
      {0, 0, 60, one},         {0, w - 1, 60, two},     {1, 100, 0, one},        {1, 100, h - 1, two},
      {2, w / 2, h / 2, two},  {3, 0, 0, one},          {3, w - 1, h / 2, one},  {3, w / 2, h / 2, two},
      {4, 50, 0, one},         {4, 50, h - 1, one},     {4, 50, h / 2, two},     {5, 0, 10, one},
      {5, w - 1, 10, one},     {5, w / 2, 10, two},     {10, 0, 0, one},         {10, w - 1, h - 1, one},
      {10, w - 1, 0, two},     {10, 0, h - 1, two},     {12, 0, 0, one},         {12, w - 1, h - 1, one},
      {12, w / 2, h / 2, two},
  };
  for (const Case& c : cases) {
    const Bitmap32 b = Gradient(c.code, kRed, kBlue, w, h);
    // Six levels of slack per channel absorb band rounding near the named places; a colour put in
    // the wrong place would differ by up to 255.
    EXPECT_LE(MaxChannelDistance(b.GetPixel(c.x, c.y), c.expected), 6)
        << "code " << int{c.code} << " at " << c.x << "," << c.y << ": " << std::hex << b.GetPixel(c.x, c.y);
  }
}

TEST(FillGradient, EqualColoursGiveAUniformAreaForEveryCodeAndSize) {
  const GdiColor c = 0x336699;
  // The sizes include a single pixel and single rows or columns, where a gradient has no length to
  // spread over.
  const int32_t sizes[][2] = {{64, 48}, {1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 700}};
  for (const GradientCode& g : kGradientCodes) {
    for (const auto& s : sizes) {
      // When both colours are the same, every pixel of every code must equal FromGdiColor(c), with
      // no pixel left unpainted or off colour.
      const Bitmap32 b = Gradient(g.code, c, c, s[0], s[1]);
      for (int32_t y = 0; y < s[1]; ++y)
        for (int32_t x = 0; x < s[0]; ++x)
          ASSERT_EQ(b.GetPixel(x, y), FromGdiColor(c)) << g.name << " " << s[0] << "x" << s[1];
    }
  }
}

// One pixel wide or high, the mirror codes have no steps to spread over (a
// zero denominator): every pixel must still be a step between the colours,
// which from red to blue means no green and red + blue = 255.
TEST(FillGradient, ThinAreasHoldOnlyStepsBetweenTheTwoColours) {
  const int32_t sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 1}, {1, 2}};
  for (const GradientCode& g : kGradientCodes) {
    for (const auto& s : sizes) {
      const Bitmap32 b = Gradient(g.code, kRed, kBlue, s[0], s[1]);
      for (int32_t y = 0; y < s[1]; ++y)
        for (int32_t x = 0; x < s[0]; ++x) {
          const Color32 p = b.GetPixel(x, y);
          // Alpha must be 255 as well, so a pixel left at the bitmap's initial zero also fails.
          ASSERT_TRUE(AlphaOf(p) == 255 && GreenOf(p) == 0 && RedOf(p) + BlueOf(p) == 255)
              << g.name << " " << s[0] << "x" << s[1] << " at " << x << "," << y << std::hex << " " << p;
        }
    }
  }
}

// Painting each pixel once must give what painting every shape in full gives,
// thin and tiny areas included.
TEST(FillGradient, OnePassPaintingMatchesPaintingEveryShape) {
  const int32_t sizes[][2] = {{97, 61}, {1, 1}, {1, 5}, {6, 1}, {2, 3}, {256, 33}};
  for (const GradientCode& g : kGradientCodes) {
    for (const auto& s : sizes) {
      const auto shapes = GradientShapes(g.code, 0x102030, 0xF0E0D0, s[0], s[1]);
      Bitmap32 fast(s[0], s[1]), slow(s[0], s[1]);
      FillShapes(fast, shapes);
      FillShapesReference(slow, shapes);
      // The two bitmaps are compared whole, pixel for pixel, through Bitmap32's equality operator.
      EXPECT_TRUE(fast == slow) << g.name << " " << s[0] << "x" << s[1];
    }
  }
}

TEST(FillGradient, PaintsFromTheOriginUpToTheRectangleOnly) {
  Bitmap32 b(10, 10);
  // Only the right edge of 4 and the bottom edge of 3 bound the fill, while the left and top of 5
  // are ignored. Columns 0 to 3 and rows 0 to 2 turn white, and the other pixels keep the zero
  // they had from construction.
  FillGradient(b, 1, kWhite, kWhite, Rect{5, 5, 4, 3});
  EXPECT_EQ(b.GetPixel(0, 0), kWhite32);
  EXPECT_EQ(b.GetPixel(3, 2), kWhite32);
  EXPECT_EQ(b.GetPixel(4, 2), 0u);
  EXPECT_EQ(b.GetPixel(3, 3), 0u);
  // An unknown code still covers its area, with black.
  FillGradient(b, 7, kWhite, kWhite, Rect{0, 0, 2, 2});
  // Code 7 is not a gradient code, yet it turns the 2 × 2 corner black; pixel (2, 2) lies outside
  // that corner and keeps the white from the first fill.
  EXPECT_EQ(b.GetPixel(1, 1), kBlack32);
  EXPECT_EQ(b.GetPixel(2, 2), kWhite32);
}

}  // namespace
}  // namespace lf
