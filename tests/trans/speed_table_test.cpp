/*
 * Tests SpeedTableSteps, which turns a window width and a track-bar speed into a step count.
 * Widths 800 and 1024 have their own rows; other widths are divided by the speed and rounded down
 * to a multiple of 4. Speeds are clamped to 1..10, and no result is below 4.
 */
#include "trans/speed_table.h"

#include <gtest/gtest.h>

#include <climits>

namespace lf {
namespace {

// The fixed rows differ from the formula: width 800 at speed 6 gives 60, not 800 / 6 = 133.
TEST(SpeedTable, RowsForTheirOwnWidths) {
  const int32_t w800[] = {800, 600, 400, 200, 100, 60, 40, 20, 8, 4};
  const int32_t w1024[] = {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4};
  for (int32_t speed = 1; speed <= 10; ++speed) {
    EXPECT_EQ(SpeedTableSteps(800, speed), w800[speed - 1]) << speed;
    EXPECT_EQ(SpeedTableSteps(1024, speed), w1024[speed - 1]) << speed;
  }
}

TEST(SpeedTable, OtherWidthsDivideAndRoundDownToFour) {
  const struct {
    int32_t width, speed, steps;
  } cases[] = {
      {1280, 4, 320}, {1920, 4, 480}, {1280, 3, 424},  // 426 rounded down to 424
      {1366, 7, 192}, {640, 10, 64},  {801, 1, 800},
  };
  // For example, 1366 / 7 = 195, rounded down to 192.
  for (const auto& c : cases) EXPECT_EQ(SpeedTableSteps(c.width, c.speed), c.steps) << c.width;
}

TEST(SpeedTable, SpeedsOutsideTheTrackBarCountAsItsEnds) {
  EXPECT_EQ(SpeedTableSteps(800, 0), 800);
  EXPECT_EQ(SpeedTableSteps(800, INT_MIN), 800);
  EXPECT_EQ(SpeedTableSteps(800, 11), 4);
  EXPECT_EQ(SpeedTableSteps(1280, 0), 1280);
  // INT_MAX clamps to speed 10, so 1280 / 10 = 128.
  EXPECT_EQ(SpeedTableSteps(1280, INT_MAX), 128);
}

// The formula would give 0 below four times the speed; no width gives fewer
// than 4 steps or divides by zero.
TEST(SpeedTable, NarrowWindowsStillGetFourSteps) {
  for (int32_t width : {0, 1, 3, -5, INT_MIN}) {
    for (int32_t speed : {-3, 0, 1, 10, 12}) EXPECT_EQ(SpeedTableSteps(width, speed), 4) << width;
  }
  EXPECT_EQ(SpeedTableSteps(40, 10), 4);
  // Speed 1 divides by 1, so the largest width only rounds down to a multiple of 4.
  EXPECT_EQ(SpeedTableSteps(INT_MAX, 1), INT_MAX / 4 * 4);
}

}  // namespace
}  // namespace lf
