#include "trans/pieces.h"

#include <gtest/gtest.h>

#include "trans/effect_run.h"
#include "trans/geometry.h"

namespace lf {
namespace {

TEST(Geometry, RoundsHalvesToEven) {
  const struct {
    double v;
    int32_t rounded;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},  {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
               {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7.0, 7},  {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
  EXPECT_EQ(CeilToInt(2.0001), 3);
  EXPECT_EQ(CeilToInt(-2.5), -2);
  EXPECT_EQ(CeilToInt(4.0), 4);
}

class PiecesTest : public testing::Test {
 protected:
  Bitmap32 picture_{100, 50};
};

// A slide over area (10, 0, 30, 50) shifted by the offset after one step.
TEST_F(PiecesTest, SlideShowsItsAreaShiftedAndCut) {
  const struct {
    double x, y;
    Rect dst, src;
  } cases[] = {
      {0, 0, {10, 0, 30, 50}, {10, 0, 30, 50}},       // in place: the whole area
      {5, 0, {15, 0, 30, 50}, {10, 0, 25, 50}},       // shifted right: the left part
      {-5, 0, {10, 0, 25, 50}, {15, 0, 30, 50}},      // shifted left: the right part
      {2.5, 0, {12, 0, 30, 50}, {10, 0, 28, 50}},     // halves round to even
      {3.5, 0, {14, 0, 30, 50}, {10, 0, 26, 50}},
      {0, -10, {10, 0, 30, 40}, {10, 10, 30, 50}},    // and vertically
      {20, 0, {30, 0, 30, 50}, {10, 0, 10, 50}},      // just out: visible with no width
      {21, 0, {}, {}},                                // beyond: nothing
      {0, -51, {}, {}},
  };
  for (const auto& c : cases) {
    TSlide slide;
    slide.Init(0, 0, 1, c.x, c.y, 10, 0, 30, 50, picture_);
    EXPECT_FALSE(slide.Step());
    EXPECT_EQ(slide.dst_rect, c.dst) << c.x << ", " << c.y;
    EXPECT_EQ(slide.src_rect, c.src) << c.x << ", " << c.y;
  }
}

TEST_F(PiecesTest, SlideMovesBeforeDrawingAndStopsWhenCounted) {
  TSlide slide;
  slide.Init(-30, 0, 3, 10, 0, 0, 0, 30, 50, picture_);
  EXPECT_TRUE(slide.Step());
  EXPECT_EQ(slide.dst_rect, (Rect{0, 0, 10, 50}));
  EXPECT_TRUE(slide.Step());
  EXPECT_FALSE(slide.Step());
  EXPECT_EQ(slide.dst_rect, (Rect{0, 0, 30, 50}));
  // Without steps left nothing changes.
  EXPECT_FALSE(slide.Step());
  EXPECT_EQ(slide.x, 0);
  EXPECT_EQ(slide.dst_rect, (Rect{0, 0, 30, 50}));
}

TEST_F(PiecesTest, FoldUsesItsStartFirstAndClipsToThePicture) {
  TFold fold;
  fold.Init(90, 10, 20, -15, 3, 10, 0, picture_);
  EXPECT_TRUE(fold.Step());
  EXPECT_EQ(fold.rect, (Rect{90, 0, 100, 10}));  // spans 90..110 x -5..10, clipped
  EXPECT_EQ(fold.show_rect, fold.rect);
  EXPECT_EQ(fold.x, 100);
  EXPECT_TRUE(fold.Step());
  EXPECT_EQ(fold.rect, (Rect{100, 0, 100, 10}));  // its left edge on the border still touches
  EXPECT_FALSE(fold.Step());
  EXPECT_EQ(fold.rect, (Rect{}));  // wholly beyond the picture
  EXPECT_EQ(fold.show_rect, (Rect{}));
  EXPECT_FALSE(fold.Step());
}

TEST_F(PiecesTest, FoldOutsideThePictureShowsNothingUntilItTouches) {
  TFold fold;
  fold.Init(-30, 0, 10, 50, 3, 12.5, 0, picture_);
  EXPECT_TRUE(fold.Step());   // -30..-20
  EXPECT_EQ(fold.rect, (Rect{}));
  EXPECT_TRUE(fold.Step());   // -17.5..-7.5
  EXPECT_EQ(fold.rect, (Rect{}));
  EXPECT_FALSE(fold.Step());  // -5..5
  EXPECT_EQ(fold.rect, (Rect{0, 0, 5, 50}));
}

}  // namespace
}  // namespace lf
