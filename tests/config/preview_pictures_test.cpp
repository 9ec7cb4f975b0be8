/*
 * Checks the two pictures that the preview animates between. DrawPreviewPicture must give an
 * opaque bitmap of exactly the asked size, equal on every call, and an empty one for a size of
 * zero or below. The helpers measure how far two same-sized bitmaps differ. That shows the two
 * pictures are clearly unlike, and that a larger picture is the same drawing scaled rather than
 * cropped.
 */
#include "config/preview_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/resample.h"

namespace lf {
namespace {

// The sum of the differences of the three colour channels.
int ChannelDifference(Color32 p, Color32 q) {
  return std::abs(static_cast<int>(RedOf(p)) - static_cast<int>(RedOf(q))) +
         std::abs(static_cast<int>(GreenOf(p)) - static_cast<int>(GreenOf(q))) +
         std::abs(static_cast<int>(BlueOf(p)) - static_cast<int>(BlueOf(q)));
}

// The mean difference of a colour channel between two pictures of one size.
double MeanDifference(const Bitmap32& a, const Bitmap32& b) {
  // Dividing by three channels per pixel gives a mean per channel in 0..255. The loop runs over
  // a's size, so b must be at least as large as a.
  double sum = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) sum += ChannelDifference(a.GetPixel(x, y), b.GetPixel(x, y));
  }
  return sum / (3.0 * a.width() * a.height());
}

TEST(PreviewPictures, AreOpaqueOfTheSizeAskedForAndTheSameEachTime) {
  const struct {
    int32_t width, height;
  } sizes[] = {{119, 95}, {149, 119}, {238, 190}, {595, 475}, {1, 1}};
  for (const auto& s : sizes) {
    for (const PreviewPicture which : {PreviewPicture::kFirst, PreviewPicture::kSecond}) {
      const Bitmap32 picture = DrawPreviewPicture(which, s.width, s.height);
      ASSERT_EQ(picture.width(), s.width);
      ASSERT_EQ(picture.height(), s.height);
      for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) ASSERT_EQ(AlphaOf(picture.GetPixel(x, y)), 255u);
      }
      EXPECT_EQ(picture, DrawPreviewPicture(which, s.width, s.height));
    }
  }
  EXPECT_TRUE(DrawPreviewPicture(PreviewPicture::kFirst, 0, 95).empty());
  EXPECT_TRUE(DrawPreviewPicture(PreviewPicture::kSecond, 119, -1).empty());
}

TEST(PreviewPictures, DifferClearlyFromEachOther) {
  const Bitmap32 first = DrawPreviewPicture(PreviewPicture::kFirst, 119, 95);
  const Bitmap32 second = DrawPreviewPicture(PreviewPicture::kSecond, 119, 95);
  EXPECT_GT(MeanDifference(first, second), 60.0);
  // Nearly every pixel changes visibly between them.
  int changed = 0;
  for (int32_t y = 0; y < 95; ++y) {
    for (int32_t x = 0; x < 119; ++x) changed += ChannelDifference(first.GetPixel(x, y), second.GetPixel(x, y)) > 90;
  }
  // More than nine tenths of the 11305 pixels, that is over 10174 of them, must differ by more
  // than 90 summed over the three channels.
  EXPECT_GT(changed, 119 * 95 * 9 / 10);
}

TEST(PreviewPictures, ScaleWithTheFrameInsteadOfCroppingIt) {
  for (const PreviewPicture which : {PreviewPicture::kFirst, PreviewPicture::kSecond}) {
    const Bitmap32 small = DrawPreviewPicture(which, 119, 95);
    const Bitmap32 large = DrawPreviewPicture(which, 238, 190);
    // The 238 by 190 picture is averaged and compared with the 119 by 95 one, and must stay within
    // 4 per channel. That shows the drawing grows with the frame rather than revealing more of it.
    EXPECT_LT(MeanDifference(AverageBlocks(large, large.bounds(), 1, 1), small), 4.0);
  }
}

}  // namespace
}  // namespace lf
