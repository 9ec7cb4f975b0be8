/*
 * Checks that preparing a picture for a frame changes nothing in the composed frame. Preparing
 * means cutting and scaling the picture to what the frame will show, and doing the same to its
 * mask. VisiblePart gives the shown part in placed-picture coordinates. FitToPlacement shrinks the
 * pixels but keeps the file size in width and height. FitMaskToPlacement follows the fitted
 * picture, and SetDecodeHint asks for a reduced decode only in modes that may scale.
 */
#include "slideshow/prepared_picture.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/random.h"
#include "slideshow/caption.h"
#include "slideshow/compose_item.h"
#include "slideshow/placement.h"

namespace lf {
namespace {

// Each pixel's colour comes from its coordinates, so a pixel landing in the wrong spot changes the
// composed frame.
CachedPicture Pattern(int32_t w, int32_t h) {
  CachedPicture p;
  p.width = w;
  p.height = h;
  p.pixels.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      p.pixels.SetPixel(x, y, Argb(255, static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5),
                                   static_cast<uint8_t>((x ^ y) * 3)));
    }
  }
  return p;
}

// A mask of grey steps, so that blending shows where each part of it lands.
Bitmap32 GreyMask(int32_t w, int32_t h) {
  Bitmap32 m(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The max keeps a one-pixel-wide mask from dividing by zero; for width 13 the steps are x *
      // 255 / 12.
      const auto v = static_cast<uint8_t>((x * 255) / std::max(1, w - 1));
      m.SetPixel(x, y, Argb(255, v, v, v));
    }
  }
  return m;
}

// Captions are empty in these tests: nothing is measured or drawn.
class NoText final : public CaptionTextEngine {
 public:
  TextExtent Measure(const FontSpec&, std::string_view) override { return {}; }
  void DrawText(Bitmap32&, const FontSpec&, Rect, std::string_view, Color32) override {}
  void DrawLine(Bitmap32&, const FontSpec&, int32_t, int32_t, std::string_view, Color32) override {}
};

struct PartCase {
  int32_t mode, dw, dh, sw, sh;
  Rect part;
};

TEST(VisiblePart, AllOfThePlacementUnlessAnUnscaledPictureIsLargerThanTheFrame) {
  // For mode 2 with 2000 x 1000, the part is the frame's window into the unscaled picture: columns
  // 488 to 1512 and rows 116 to 884. For 2001 x 500 the left edge (2001 - 1024) / 2 = 488.5 comes
  // down to 488, and all 500 rows fit.
  const PartCase cases[] = {
      {0, 1024, 768, 400, 400, {0, 0, 768, 768}},
      {0, 1024, 767, 1024, 767, {0, 0, 1024, 766}},  // an odd height loses a row
      {1, 1024, 768, 300, 500, {0, 0, 1024, 768}},
      {2, 1024, 768, 300, 200, {0, 0, 300, 200}},
      {2, 1024, 768, 2000, 1000, {488, 116, 1512, 884}},
      {2, 1024, 768, 2001, 500, {488, 0, 1512, 500}},
      {3, 1024, 768, 2048, 768, {0, 0, 1024, 384}},
      {9, 1024, 768, 500, 1536, {0, 0, 250, 768}},
      {0, 0, 768, 400, 400, {}},
  };
  for (const PartCase& c : cases) {
    EXPECT_EQ(VisiblePart(c.mode, c.dw, c.dh, c.sw, c.sh), c.part)
        << "mode " << c.mode << ", " << c.sw << " x " << c.sh << " on " << c.dw << " x " << c.dh;
  }
}

TEST(FitToPlacement, NeverHoldsMoreThanTheFrame) {
  for (int32_t mode : {0, 1, 2, 3}) {
    for (auto [w, h] : {std::pair{40, 30}, {400, 90}, {90, 400}, {401, 301}}) {
      const CachedPicture p = FitToPlacement(Pattern(w, h), mode, 64, 48);
      // The pixels never exceed the 64 x 48 frame, while width and height keep the picture's own
      // size.
      EXPECT_LE(p.pixels.width(), 64) << "mode " << mode << " " << w << " x " << h;
      EXPECT_LE(p.pixels.height(), 48) << "mode " << mode << " " << w << " x " << h;
      EXPECT_EQ(p.width, w);
      EXPECT_EQ(p.height, h);
    }
  }
}

// Every size mode, with and without a mask, over pictures smaller, larger
// and of other shapes than the frame: the frame composed from the prepared
// picture is the frame composed from the whole picture.
TEST(FitToPlacement, ComposesTheSameFrameAsTheWholePicture) {
  Bitmap32 background(64, 48);
  background.Fill(Argb(255, 20, 40, 60));
  NoText text;
  for (int32_t mode : {0, 1, 2, 3}) {
    for (auto [w, h] : {std::pair{40, 30}, {400, 90}, {171, 133}, {64, 48}, {30, 200}}) {
      for (bool masked : {false, true}) {
        const CachedPicture whole = Pattern(w, h);
        const Bitmap32 mask = GreyMask(13, 7);
        MediaItem item;
        item.item_size_mode = mode;
        // Equal seeds make both compositions draw the same random placement.
        Random r1(3), r2(3);
        const Bitmap32 expected =
            ComposeFrame(background, whole, item, 0, masked ? &mask : nullptr, {64, 48}, text, r1);
        const CachedPicture fitted = FitToPlacement(whole, mode, 64, 48);
        const Bitmap32 fitted_mask = FitMaskToPlacement(mask, fitted, mode, 64, 48);
        const Bitmap32 got =
            ComposeFrame(background, fitted, item, 0, masked ? &fitted_mask : nullptr, {64, 48}, text, r2);
        int worst = 0;
        for (int32_t y = 0; y < 48; ++y) {
          for (int32_t x = 0; x < 64; ++x) {
            const Color32 a = expected.GetPixel(x, y), b = got.GetPixel(x, y);
            for (int shift : {0, 8, 16, 24}) {
              // Each of the four channel bytes is compared, and any difference at all fails the
              // case.
              worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
            }
          }
        }
        EXPECT_EQ(worst, 0) << "mode " << mode << " " << w << " x " << h << (masked ? " masked" : "");
      }
    }
  }
}

TEST(FitToPlacement, AReducedDecodeIsPlacedByItsFileSize) {
  // A picture decoded at half its size, as a JPEG with a size hint is.
  CachedPicture half = Pattern(50, 40);
  half.width = 100;
  half.height = 80;
  // Placement uses the 100 x 80 file size, not the 50 x 40 pixels: fitted into 64 x 48, the height
  // is 48 and the width 48 * 100 / 80 = 60.
  const CachedPicture p = FitToPlacement(half, 0, 64, 48);
  EXPECT_EQ(p.pixels.width(), 60);
  EXPECT_EQ(p.pixels.height(), 48);
  EXPECT_EQ(p.width, 100);
}

TEST(FitMaskToPlacement, AnEmptyMaskStaysEmptyAndHidesThePicture) {
  const CachedPicture fitted = FitToPlacement(Pattern(20, 20), 1, 32, 32);
  EXPECT_TRUE(FitMaskToPlacement(Bitmap32(), fitted, 1, 32, 32).empty());
}

TEST(SetDecodeHint, OnlyModesThatMayScaleReduce) {
  for (int32_t mode : {0, 1, 3, 5}) {
    DecodeOptions o;
    SetDecodeHint(o, mode, 1920, 1080);
    EXPECT_EQ(o.target_width, 1920);
    EXPECT_EQ(o.target_height, 1080);
  }
  DecodeOptions o;
  // Mode 2 never scales, so the hint stays at 0 x 0.
  SetDecodeHint(o, 2, 1920, 1080);
  EXPECT_EQ(o.target_width, 0);
  EXPECT_EQ(o.target_height, 0);
}

}  // namespace
}  // namespace lf
