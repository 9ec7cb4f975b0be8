#include "host/play_setup.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(PlaySetup, ParsesWindowIdsAsTheDaemonsWriteThem) {
  EXPECT_EQ(ParseWindowId("12345"), 12345u);
  EXPECT_EQ(ParseWindowId("0x1a00003"), 0x1a00003u);
  EXPECT_EQ(ParseWindowId("0XFF"), 0xFFu);
  EXPECT_EQ(ParseWindowId("4294967295"), 0xFFFFFFFFu);
  for (const char* bad : {"", "0", "0x", "-5", "+5", "12a", "0x1g", "4294967296", " 12", "0x100000000"}) {
    EXPECT_EQ(ParseWindowId(bad), std::nullopt) << bad;
  }
}

TEST(PlaySetup, MonitorsPutThePrimaryFirstAndDropRepeats) {
  const std::vector<MonitorArea> reported{{0, 0, 1280, 1024}, {1280, 0, 800, 600}, {0, 0, 1280, 1024}};
  EXPECT_EQ(RunMonitors(reported, 1, 2080, 1024),
            (std::vector<MonitorArea>{{1280, 0, 800, 600}, {0, 0, 1280, 1024}}));
  EXPECT_EQ(RunMonitors(reported, 99, 2080, 1024),
            (std::vector<MonitorArea>{{0, 0, 1280, 1024}, {1280, 0, 800, 600}}));
}

TEST(PlaySetup, MonitorsAreClippedToTheScreen) {
  EXPECT_EQ(RunMonitors({{-100, 0, 400, 300}, {1000, 500, 600, 600}, {5000, 0, 10, 10}, {0, 0, 0, 5}}, 0, 1280, 1024),
            (std::vector<MonitorArea>{{0, 0, 300, 300}, {1000, 500, 280, 524}}));
}

TEST(PlaySetup, WithoutMonitorsTheWholeScreenIsOne) {
  EXPECT_EQ(RunMonitors({}, 0, 1024, 768), (std::vector<MonitorArea>{{0, 0, 1024, 768}}));
  EXPECT_EQ(RunMonitors({{2000, 0, 10, 10}}, 0, 1024, 768), (std::vector<MonitorArea>{{0, 0, 1024, 768}}));
}

}  // namespace
}  // namespace lf
