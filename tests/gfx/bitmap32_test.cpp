/*
 * Checks Bitmap32 sizing, zero-filled storage, pixel access that ignores out-of-range coordinates,
 * and rectangle copies and nearest-neighbour stretches that clip against both bitmaps. The helper
 * Numbered stores each pixel's own coordinates, so an expected value says which source pixel must
 * have arrived.
 */
#include "gfx/bitmap32.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lf {
namespace {

// Each pixel holds y * 1000 + x; for example (3,2) holds 2003. This keeps coordinates readable
// only while widths stay under 1000.
Bitmap32 Numbered(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<Color32>(y * 1000 + x));
  return b;
}

TEST(Bitmap32, NewAndResizedBitmapsAreZero) {
  Bitmap32 b(3, 2);
  // The white fill shows that the resize below clears old pixels instead of keeping them.
  b.Fill(kWhite32);
  b.SetSize(4, 5);
  EXPECT_EQ(b.width(), 4);
  EXPECT_EQ(b.height(), 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, y), 0u);
}

TEST(Bitmap32, RefusesSizesBeyondTheLimits) {
  Bitmap32 b;
  EXPECT_THROW(b.SetSize(-1, 10), std::length_error);
  EXPECT_THROW(b.SetSize(kMaxBitmapSide + 1, 1), std::length_error);
  EXPECT_THROW(b.SetSize(10000, 10000), std::length_error);
  // A zero width is accepted and leaves the bitmap empty rather than throwing.
  EXPECT_NO_THROW(b.SetSize(0, 7));
  EXPECT_TRUE(b.empty());
}

TEST(Bitmap32, PixelAccessOutsideIsHarmless) {
  Bitmap32 b(2, 2);
  b.SetPixel(-1, 0, 5);
  b.SetPixel(2, 1, 5);
  EXPECT_EQ(b.GetPixel(5, 5), 0u);
  b.SetPixel(1, 1, 0x12345678u);
  EXPECT_EQ(b.GetPixel(1, 1), 0x12345678u);
  // Only the top byte is forced to 0xFF; the colour bytes stay as they were, and zero pixels turn
  // into opaque black.
  b.SetAlphaOpaque();
  EXPECT_EQ(b.GetPixel(1, 1), 0xFF345678u);
  EXPECT_EQ(b.GetPixel(0, 0), 0xFF000000u);
}

TEST(Bitmap32, CopyRectClipsBothSides) {
  const Bitmap32 src = Numbered(4, 4);
  Bitmap32 dst(3, 3);
  dst.CopyRect(src, Rect{1, 1, 10, 10}, -1, 1);
  // Source (1,1)..(3,3) lands at (-1,1): column 0 of dst receives source x = 2.
  EXPECT_EQ(dst.GetPixel(0, 1), 1002u);
  // The mapping is dst = (src.x - 2, src.y), so dst (1,2) takes source (3,2), which holds 2003.
  EXPECT_EQ(dst.GetPixel(1, 2), 2003u);
  // Row 0 would need source y = 0, above the rectangle, and column 2 would need source x = 4, past
  // the bitmap, so both stay 0.
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);
  EXPECT_EQ(dst.GetPixel(2, 1), 0u);
}

TEST(Bitmap32, CopyRectKeepsPlacesWhenTheSourceIsCut) {
  // The top-left of the source rectangle lands at (dx, dy) even where it
  // lies outside the source bitmap.
  const Bitmap32 src = Numbered(4, 4);
  Bitmap32 dst(6, 6);
  // The shift is (1 - (-2), 1 - (-1)) = (3, 2), so source (0,0) lands at (3,2), not at (1,1).
  dst.CopyRect(src, Rect{-2, -1, 2, 2}, 1, 1);
  EXPECT_EQ(dst.GetPixel(3, 2), 0u);     // source (0,0)
  EXPECT_EQ(dst.GetPixel(4, 3), 1001u);  // source (1,1)
  EXPECT_EQ(dst.GetPixel(1, 1), 0u);
  EXPECT_EQ(dst.GetPixel(5, 3), 0u);     // source x = 2 is outside the rectangle
  // Refilling with 7 tells pixels that were never written apart from pixels copied as 0, since
  // source (0,0) is itself 0.
  dst.Fill(7);
  dst.CopyRect(src, Rect{-2, -1, 2, 2}, 1, 1);
  EXPECT_EQ(dst.GetPixel(2, 2), 7u);     // no source pixel there
  EXPECT_EQ(dst.GetPixel(3, 2), 0u);
}

TEST(Bitmap32, StretchNearestDoublesAndHalves) {
  const Bitmap32 src = Numbered(2, 2);
  Bitmap32 big(4, 4);
  StretchNearest(big, big.bounds(), src, src.bounds());
  EXPECT_EQ(big.GetPixel(0, 0), 0u);
  EXPECT_EQ(big.GetPixel(1, 1), 0u);
  EXPECT_EQ(big.GetPixel(2, 1), 1u);
  EXPECT_EQ(big.GetPixel(3, 3), 1001u);

  const Bitmap32 src4 = Numbered(4, 4);
  Bitmap32 small(2, 2);
  StretchNearest(small, small.bounds(), src4, src4.bounds());
  // Halving picks the second pixel of each pair: destination (0,0) reads source (1,1), and (1,1)
  // reads (3,3).
  EXPECT_EQ(small.GetPixel(0, 0), 1001u);
  EXPECT_EQ(small.GetPixel(1, 1), 3003u);
}

TEST(Bitmap32, StretchNearestWithEqualSizesIsACopy) {
  const Bitmap32 src = Numbered(5, 4);
  Bitmap32 dst(5, 4);
  StretchNearest(dst, Rect{1, 1, 4, 3}, src, Rect{1, 1, 4, 3});
  EXPECT_EQ(dst.GetPixel(1, 1), 1001u);
  EXPECT_EQ(dst.GetPixel(3, 2), 2003u);
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);
  EXPECT_EQ(dst.GetPixel(4, 2), 0u);
}

}  // namespace
}  // namespace lf
