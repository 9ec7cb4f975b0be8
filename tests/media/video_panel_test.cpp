/*
 * Tests PlaceVideoPanel, which places a clip's rectangle on a screen according to a size mode.
 * Mode 1 stretches the clip to the whole screen and mode 0 fits it. Mode 2 centres it unless it is
 * larger than the screen, when it is fitted. Every other mode draws a random spot. Outside
 * stretching, results come out one pixel wider and taller than the clip or the fitted size, as the
 * expected rectangles show.
 */
#include "media/video_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace lf {
namespace {

TEST(PlaceVideoPanel, BySizeModeOnA1024x768Screen) {
  struct Case {
    const char* what;
    int32_t mode;
    Rect clip;
    std::optional<Rect> expected;  // none: drawn at random, checked below
    int32_t width, height;
  };
  const Case cases[] = {
      {"stretched: the whole screen", 1, {0, 0, 320, 240}, Rect{0, 0, 1024, 768}, 1024, 768},
      {"stretched, larger clip", 1, {0, 0, 2000, 100}, Rect{0, 0, 1024, 768}, 1024, 768},
      // FitRect(1024, 768, 321, 241): 1023 x 768 at (0, 0), then one more each way.
      {"fitted", 0, {0, 0, 320, 240}, Rect{0, 0, 1024, 769}, 1024, 769},
      {"fitted, wide clip", 0, {0, 0, 2047, 99}, Rect{0, 359, 1025, 410}, 1025, 51},
      {"centred: one pixel larger", 2, {0, 0, 320, 240}, Rect{352, 264, 673, 505}, 321, 241},
      {"centred, larger than the screen: fitted", 2, {0, 0, 2047, 99}, Rect{0, 359, 1025, 410}, 1025, 51},
      {"random spot", 3, {0, 0, 320, 240}, std::nullopt, 321, 241},
      {"random spot, as wide as the screen", 3, {0, 0, 1024, 100}, std::nullopt, 1025, 101},
      {"random spot, larger than the screen", 3, {0, 0, 2047, 99}, std::nullopt, 1025, 51},
      {"any other mode is a random spot", 7, {0, 0, 320, 240}, std::nullopt, 321, 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      Random random(seed);
      const Rect r = PlaceVideoPanel(c.mode, c.clip, 1024, 768, random);
      EXPECT_EQ(r.width(), c.width);
      EXPECT_EQ(r.height(), c.height);
      if (c.expected) {
        EXPECT_EQ(r, *c.expected);
      } else {
        // Drawn over what the screen leaves; nothing left gives 0.
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        // With a panel 321 wide, `left` is at most 1024 − 321 − 1 = 702, which agrees with the
        // draw from Next(1024 − 321) in the next test.
        EXPECT_LE(r.left, std::max(0, 1024 - c.width - 1));
        EXPECT_LE(r.top, std::max(0, 768 - c.height - 1));
      }
    }
  }
}

TEST(PlaceVideoPanel, ARandomSpotDrawsTopThenLeftWhenTheClipFitsAndLeftThenTopWhenNot) {
  Random expected(4), random(4);
  // A second Random with the same seed replays the draws the function makes, in its order: the top
  // first, then the left.
  const int32_t top = expected.Next(768 - 241), left = expected.Next(1024 - 321);
  EXPECT_EQ(PlaceVideoPanel(3, Rect{0, 0, 320, 240}, 1024, 768, random), (Rect{left, top, left + 321, top + 241}));
  // Too large: 1025 x 51 leaves nothing across, so only the top is drawn.
  const int32_t top2 = expected.Next(768 - 51);
  EXPECT_EQ(PlaceVideoPanel(3, Rect{0, 0, 2047, 99}, 1024, 768, random), (Rect{0, top2, 1025, top2 + 51}));
}

}  // namespace
}  // namespace lf
