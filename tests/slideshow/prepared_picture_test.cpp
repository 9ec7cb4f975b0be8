#include "slideshow/prepared_picture.h"

#include <gtest/gtest.h>

#include "gfx/resample.h"

namespace lf {
namespace {

Picture Pattern(int32_t w, int32_t h, PictureAlpha alpha = PictureAlpha::kOpaque) {
  Picture p;
  p.width = w;
  p.height = h;
  p.alpha = alpha;
  p.bitmap.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      p.bitmap.SetPixel(x, y, Argb(255, static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5),
                                   static_cast<uint8_t>((x ^ y) * 3)));
    }
  }
  return p;
}

struct PlanCase {
  int32_t mode, dw, dh, sw, sh;
  PlacementPlan plan;
};

TEST(PlanPlacement, SizesOfEveryMode) {
  const PlanCase cases[] = {
      // Fitted: 1024 × 768 frame, 400 × 400 picture gives (128, 0, 896, 768).
      {0, 1024, 768, 400, 400, {768, 768, {0, 0, 768, 768}, true}},
      // Fitted, the picture the frame's size: whole, but an odd height loses a row.
      {0, 1024, 768, 1024, 768, {1024, 768, {0, 0, 1024, 768}, false}},
      {0, 1024, 767, 1024, 767, {1024, 766, {0, 0, 1024, 766}, true}},
      // Stretched: the frame.
      {1, 1024, 768, 300, 500, {1024, 768, {0, 0, 1024, 768}, true}},
      // Own size centred: a smaller picture whole; a larger one cut evenly.
      {2, 1024, 768, 300, 200, {300, 200, {0, 0, 300, 200}, false}},
      {2, 1024, 768, 2000, 1000, {2000, 1000, {488, 116, 1512, 884}, false}},
      {2, 1024, 768, 2001, 500, {2001, 500, {488, 0, 1512, 500}, false}},
      // Random spot: own size when it fits, fitted when larger.
      {3, 1024, 768, 1024, 768, {1024, 768, {0, 0, 1024, 768}, false}},
      {3, 1024, 768, 2048, 768, {1024, 384, {0, 0, 1024, 384}, true}},
      {9, 1024, 768, 500, 1536, {250, 768, {0, 0, 250, 768}, true}},
      // Nothing to place.
      {0, 0, 768, 400, 400, {}},
  };
  for (const PlanCase& c : cases) {
    EXPECT_EQ(PlanPlacement(c.mode, c.dw, c.dh, c.sw, c.sh), c.plan)
        << "mode " << c.mode << ", " << c.sw << " x " << c.sh << " on " << c.dw << " x " << c.dh;
  }
}

TEST(PreparePicture, NeverHoldsMoreThanTheFrame) {
  for (int32_t mode : {0, 1, 2, 3}) {
    for (auto [w, h] : {std::pair{40, 30}, {400, 90}, {90, 400}, {401, 301}}) {
      const PreparedPicture p = PreparePicture(Pattern(w, h), mode, 64, 48);
      EXPECT_LE(p.pixels.width(), 64) << "mode " << mode << " " << w << " x " << h;
      EXPECT_LE(p.pixels.height(), 48) << "mode " << mode << " " << w << " x " << h;
      EXPECT_EQ(p.width, w);
      EXPECT_EQ(p.height, h);
    }
  }
}

// The prepared pixels are what the whole picture gives when it is stretched
// over its placement rectangle and seen through the frame.
TEST(PreparePicture, LooksLikeTheWholePictureInItsPlace) {
  for (int32_t mode : {0, 1, 2, 3}) {
    for (auto [w, h] : {std::pair{40, 30}, {400, 90}, {171, 133}}) {
      const Picture full = Pattern(w, h);
      const PreparedPicture p = PreparePicture(full, mode, 64, 48);
      const PlacementPlan& plan = p.plan;
      Bitmap32 expected(plan.placed_width, plan.placed_height);
      ResampleLinear(expected, expected.bounds(), full.bitmap, full.bitmap.bounds());
      Bitmap32 seen(plan.visible.width(), plan.visible.height());
      seen.CopyRect(expected, plan.visible, 0, 0);
      EXPECT_EQ(p.pixels, seen) << "mode " << mode << " " << w << " x " << h;
    }
  }
}

TEST(PreparePicture, DropsTransparencyOverBlack) {
  Picture p = Pattern(4, 4, PictureAlpha::kTransparency);
  p.bitmap.SetPixel(1, 1, Argb(0, 200, 100, 50));
  p.bitmap.SetPixel(2, 1, Argb(128, 200, 100, 50));
  const PreparedPicture prepared = PreparePicture(p, 2, 10, 10);
  EXPECT_EQ(prepared.pixels.GetPixel(1, 1), Argb(255, 0, 0, 0));
  const Color32 half = prepared.pixels.GetPixel(2, 1);
  EXPECT_EQ(half >> 24, 255u);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 100, 1);
  EXPECT_EQ(prepared.pixels.GetPixel(0, 0) >> 24, 255u);
}

TEST(PreparePicture, AReducedDecodeIsPlacedByItsFileSize) {
  // A picture decoded at half its size, as a JPEG with a size hint is.
  Picture half = Pattern(50, 40);
  half.width = 100;
  half.height = 80;
  const PreparedPicture p = PreparePicture(half, 0, 64, 48);
  EXPECT_EQ(p.plan, PlanPlacement(0, 64, 48, 100, 80));
  EXPECT_EQ(p.pixels.width(), 60);
  EXPECT_EQ(p.pixels.height(), 48);
}

TEST(SetDecodeHint, OnlyModesThatMayScaleReduce) {
  for (int32_t mode : {0, 1, 3, 5}) {
    DecodeOptions o;
    SetDecodeHint(o, mode, 1920, 1080);
    EXPECT_EQ(o.target_width, 1920);
    EXPECT_EQ(o.target_height, 1080);
  }
  DecodeOptions o;
  SetDecodeHint(o, 2, 1920, 1080);
  EXPECT_EQ(o.target_width, 0);
  EXPECT_EQ(o.target_height, 0);
}

}  // namespace
}  // namespace lf
