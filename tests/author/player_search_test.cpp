// Where `pack` finds the player program without --player.

#include <gtest/gtest.h>

#include <vector>

#include "author/player_search.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;

// Candidates run in this order: beside the command, then the win64 and win32 builds, then
// share/lumaframer under the build root. A command outside a build folder gets only the first and
// last. A Windows build's own folder is not listed twice.
TEST(PlayerSearch, BesideTheCommandThenTheWindowsBuildsThenTheInstallation) {
  const fs::path root = fs::path("/r");
  struct Case {
    fs::path self;
    std::vector<fs::path> places;
  };
  const Case cases[] = {
      {root / "build/native/tools/lumaframer",
       {root / "build/native/tools/lumaframer.scr", root / "build/win64/tools/lumaframer.scr",
        root / "build/win32/tools/lumaframer.scr", root / "build/native/share/lumaframer/lumaframer.scr"}},
      {root / "usr/bin/lumaframer",
       {root / "usr/bin/lumaframer.scr", root / "usr/share/lumaframer/lumaframer.scr"}},
      // A Windows build's own command: its folder is already one of the builds.
      {root / "build/win64/tools/lumaframer.exe",
       {root / "build/win64/tools/lumaframer.scr", root / "build/win32/tools/lumaframer.scr",
        root / "build/win64/share/lumaframer/lumaframer.scr"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayerCandidates(c.self), c.places) << c.self;
}

// FirstFile tests the candidates in order and returns the first that is a regular file. A folder
// at a candidate path does not count, and an empty result converts to false.
TEST(PlayerSearch, TheFirstPlaceThatHoldsAFileWins) {
  test::ScratchDir dir;
  const fs::path self = dir / "build/native/tools/lumaframer";
  const auto places = PlayerCandidates(self);
  EXPECT_FALSE(FirstFile(places));

  fs::create_directories(dir / "build/native/share/lumaframer/lumaframer.scr");  // a folder is no player
  EXPECT_FALSE(FirstFile(places));
  for (const char* build : {"native", "win64", "win32"}) fs::create_directories(dir / "build" / build / "tools");
  // Files are added from the last candidate to the first, so each new one takes over as the
  // winner.
  test::WriteFileBytes(dir / "build/win32/tools/lumaframer.scr", {'M', 'Z'});
  EXPECT_EQ(FirstFile(places), dir / "build/win32/tools/lumaframer.scr");
  test::WriteFileBytes(dir / "build/win64/tools/lumaframer.scr", {'M', 'Z'});
  EXPECT_EQ(FirstFile(places), dir / "build/win64/tools/lumaframer.scr");
  test::WriteFileBytes(dir / "build/native/tools/lumaframer.scr", {'M', 'Z'});
  EXPECT_EQ(FirstFile(places), dir / "build/native/tools/lumaframer.scr");
}

}  // namespace
}  // namespace lf::author
