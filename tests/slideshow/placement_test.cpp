/*
 * Checks the placement helpers on fixed cases. FitRect fits a picture's shape into an area.
 * PlacePicture gives the target rectangle for a size mode, frame and picture size, drawing from a
 * Random in the random modes. EffectiveSizeMode chooses between an item's mode and the setting.
 */
#include "slideshow/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/trace.h"

namespace lf {
namespace {

// Fitting 500 x 300 into 1024 x 768 keeps the width and scales the height to 614.4, which rounds
// to 614. Centring then gives top (768 - 614) / 2 = 77. A zero in any size returns the whole area.
TEST(FitRect, LargestCentredRectangleOfThePicturesAspect) {
  struct Case {
    int32_t aw, ah, pw, ph;
    Rect expected;
  } cases[] = {
      {1024, 768, 500, 300, {0, 77, 1024, 691}},
      {1024, 768, 300, 500, {281, 0, 742, 768}},  // 460.8 rounds to 461
      {5, 10, 2, 1, {0, 4, 5, 6}},                // 2.5 rounds to the even 2
      {7, 10, 2, 1, {0, 3, 7, 7}},                // 3.5 rounds to the even 4
      {1024, 768, 4, 3, {0, 0, 1024, 768}},
      {0, 768, 4, 3, {0, 0, 0, 768}},
      {1024, 768, 0, 3, {0, 0, 1024, 768}},
      {1024, 768, 4, 0, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitRect(c.aw, c.ah, c.pw, c.ph), c.expected) << c.aw << "x" << c.ah << " " << c.pw << "x" << c.ph;
  }
}

// Mode 2 cases expect the picture unscaled and centred, so 2000 x 1000 starts at (1024 - 2000) / 2
// = -488 and (768 - 1000) / 2 = -116. A 0 x 0 picture gives an empty rectangle.
TEST(PlacePicture, FixedModes) {
  Random random(1);
  struct Case {
    int32_t mode, dw, dh, sw, sh;
    Rect expected;
  } cases[] = {
      {0, 1024, 768, 400, 400, {128, 0, 896, 768}},
      {0, 1024, 768, 1024, 768, {0, 0, 1024, 768}},
      {0, 1024, 767, 1024, 767, {0, 0, 1024, 766}},  // odd height: one row short
      {0, 1024, 768, 2048, 512, {0, 256, 1024, 512}},
      {1, 1024, 768, 10, 3000, {0, 0, 1024, 768}},
      {2, 1024, 768, 400, 300, {312, 234, 712, 534}},
      {2, 1024, 768, 2000, 1000, {-488, -116, 1512, 884}},  // cut off evenly, not scaled
      {3, 1024, 768, 1024, 768, {0, 0, 1024, 768}},
      {0, 1024, 768, 0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePicture(c.mode, c.dw, c.dh, c.sw, c.sh, random), c.expected) << "mode " << c.mode;
  }
}

TEST(PlacePicture, RandomModePlacesInsideTheFrameAndTraces) {
  constexpr Rect kFrame{0, 0, 1024, 768};
  std::vector<std::string> lines;
  // The sink holds lines by reference, so it is restored below before any ASSERT that could return
  // from the test.
  const TraceSink old = SetTraceSink([&](std::string_view l) { lines.emplace_back(l); });
  Random random(7);
  bool moved_x = false, moved_y = false;
  for (int i = 0; i < 50; ++i) {
    // Centred, the 300 x 200 picture would sit at 362, 284, so over these 150 draws both axes must
    // move at least once.
    for (int32_t mode : {3, 9, -4}) {
      const Rect r = PlacePicture(mode, 1024, 768, 300, 200, random);
      ASSERT_EQ(r.width(), 300);
      ASSERT_EQ(r.height(), 200);
      ASSERT_TRUE(kFrame.Contains(r));
      moved_x |= r.left != 362;
      moved_y |= r.top != 284;
    }
  }
  EXPECT_TRUE(moved_x && moved_y);
  // A larger picture is fitted first and moves along the free axis only.
  lines.clear();
  // The picture is fitted to 1024 x 256 first. The first trace line is that centred fit, and the
  // second is the final rectangle, whose top alone may differ.
  const Rect r = PlacePicture(3, 1024, 768, 2048, 512, random);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.width(), 1024);
  EXPECT_EQ(r.height(), 256);
  EXPECT_TRUE(kFrame.Contains(r));
  SetTraceSink(old);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "R = 0 256 1024 512");
  EXPECT_EQ(lines[1], "R = 0 " + std::to_string(r.top) + " 1024 " + std::to_string(r.bottom));
}

TEST(PlacePicture, ItemModeOverridesTheSettingUnlessMinusOne) {
  EXPECT_EQ(EffectiveSizeMode(-1, 2), 2);
  EXPECT_EQ(EffectiveSizeMode(0, 2), 0);
  EXPECT_EQ(EffectiveSizeMode(5, 1), 5);
}

}  // namespace
}  // namespace lf
