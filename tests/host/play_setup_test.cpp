/*
 * Tests the helpers that prepare a run on the screen: reading a window id, turning reported
 * monitor areas into the run's list, and deciding whether a window lies on the primary monitor.
 */
#include "host/play_setup.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(PlaySetup, ParsesWindowIdsAsTheDaemonsWriteThem) {
  EXPECT_EQ(ParseWindowId("12345"), 12345u);
  EXPECT_EQ(ParseWindowId("0x1a00003"), 0x1a00003u);
  EXPECT_EQ(ParseWindowId("0XFF"), 0xFFu);
  EXPECT_EQ(ParseWindowId("4294967295"), 0xFFFFFFFFu);
  // Decimal and 0x or 0X hex are taken up to 0xFFFFFFFF; zero, signs, spaces, stray characters and
  // overflow are refused.
  for (const char* bad : {"", "0", "0x", "-5", "+5", "12a", "0x1g", "4294967296", " 12", "0x100000000"}) {
    EXPECT_EQ(ParseWindowId(bad), std::nullopt) << bad;
  }
}

TEST(PlaySetup, MonitorsPutThePrimaryFirstAndDropRepeats) {
  const std::vector<MonitorArea> reported{{0, 0, 1280, 1024}, {1280, 0, 800, 600}, {0, 0, 1280, 1024}};
  // Index 1 names the primary, which moves to the front, and the repeated first area is dropped.
  // An index past the end leaves the reported order.
  EXPECT_EQ(RunMonitors(reported, 1, 2080, 1024),
            (std::vector<MonitorArea>{{1280, 0, 800, 600}, {0, 0, 1280, 1024}}));
  EXPECT_EQ(RunMonitors(reported, 99, 2080, 1024),
            (std::vector<MonitorArea>{{0, 0, 1280, 1024}, {1280, 0, 800, 600}}));
}

TEST(PlaySetup, MonitorsAreClippedToTheScreen) {
  // Against the 1280-by-1024 screen, (-100,0,400,300) keeps 300 columns from x 0 and
  // (1000,500,600,600) keeps 280 by 524; the off-screen and zero-width areas vanish.
  EXPECT_EQ(RunMonitors({{-100, 0, 400, 300}, {1000, 500, 600, 600}, {5000, 0, 10, 10}, {0, 0, 0, 5}}, 0, 1280, 1024),
            (std::vector<MonitorArea>{{0, 0, 300, 300}, {1000, 500, 280, 524}}));
}

TEST(PlaySetup, WithoutMonitorsTheWholeScreenIsOne) {
  EXPECT_EQ(RunMonitors({}, 0, 1024, 768), (std::vector<MonitorArea>{{0, 0, 1024, 768}}));
  // When clipping leaves nothing, the whole screen becomes the one monitor.
  EXPECT_EQ(RunMonitors({{2000, 0, 10, 10}}, 0, 1024, 768), (std::vector<MonitorArea>{{0, 0, 1024, 768}}));
}

TEST(PlaySetup, OneDaemonWindowPerMonitorIsOnThePrimary) {
  // The primary on the right, as RunMonitors puts it first.
  const std::vector<MonitorArea> monitors{{1280, 0, 800, 600}, {0, 0, 1280, 1024}};
  const struct {
    MonitorArea window;
    bool primary;
  } cases[] = {
      {{1280, 0, 800, 600}, true},    // the daemon's window on the primary
      {{0, 0, 1280, 1024}, false},    // ... and on the other monitor
      {{1300, 20, 200, 150}, true},   // a preview dialog's small window
      {{100, 100, 200, 150}, false},
      {{0, 0, 2080, 1024}, true},     // the root window, over both
      {{1100, 0, 400, 600}, true},    // across the border, centre on the primary
      {{1000, 0, 300, 600}, false},
  };
  for (const auto& c : cases) {
    // The window's centre decides: (1100,0,400,600) centres at x 1300, on the primary that starts
    // at 1280, while (1000,0,300,600) centres at 1150.
    EXPECT_EQ(OnPrimaryMonitor(c.window, monitors), c.primary) << c.window.x << "," << c.window.y;
  }
  // With no monitors, every window counts as on the primary.
  EXPECT_TRUE(OnPrimaryMonitor({5, 5, 10, 10}, {}));
}

}  // namespace
}  // namespace lf
