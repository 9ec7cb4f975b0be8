// `lumaframer play`'s command line and its settings commands, without a display.

#include <gtest/gtest.h>

#include <sstream>
#include <variant>

#include "author/pack.h"
#include "config/settings.h"
#include "support/test_files.h"
#include "tools/cli.h"
#include "tools/play_command_line.h"
#include "tools/play_settings.h"

namespace lf::tools {

using namespace lf::author;
namespace {

// Every case must give the saver s.scr, a frame_delay of 9 and shared memory on, none of which is
// set here. 0x2a and 42 both read as 42, single-dash spellings are accepted, and a window id given
// after --root turns the mode into kWindowId.
TEST(PlayCommandLine, ReadsTheModes) {
  struct Case {
    Args args;
    PlayMode mode;
    uint32_t window_id;
  };
  const Case cases[] = {
      {{"s.scr"}, PlayMode::kStandAlone, 0},
      {{"s.scr", "--root"}, PlayMode::kRoot, 0},
      {{"--window-id", "0x2a", "s.scr"}, PlayMode::kWindowId, 42},
      {{"s.scr", "--window-id=42"}, PlayMode::kWindowId, 42},
      {{"s.scr", "--window", "--delay", "20000", "--fps"}, PlayMode::kWindow, 0},
      // The daemon's spellings, and a preview dialog's window id after --root.
      {{"s.scr", "-root"}, PlayMode::kRoot, 0},
      {{"s.scr", "-window-id", "0x2a"}, PlayMode::kWindowId, 42},
      {{"s.scr", "--root", "-window-id", "0x2a"}, PlayMode::kWindowId, 42},
      {{"s.scr", "-root", "--window-id=42"}, PlayMode::kWindowId, 42},
  };
  for (const Case& c : cases) {
    const auto parsed = ParsePlayCommandLine(c.args);
    // The last argument labels the case.
    ASSERT_TRUE(std::holds_alternative<PlayRequest>(parsed)) << c.args.back();
    const PlayRequest& r = std::get<PlayRequest>(parsed);
    EXPECT_EQ(r.mode, c.mode) << c.args.back();
    EXPECT_EQ(r.window_id, c.window_id);
    EXPECT_EQ(r.saver, "s.scr");
    EXPECT_EQ(r.frame_delay, 9);
    EXPECT_TRUE(r.shared_memory);
  }
}

// --set may repeat before or after the saver, and the changes keep their order. --no-shm turns
// shared memory off, and a frame delay of 0 is accepted.
TEST(PlayCommandLine, TakesEveryChangeAndTheMeasuringOptions) {
  const auto parsed = ParsePlayCommandLine(
      {"--set", "Seconds=9", "s.scr", "--set", "Mute=1", "--no-shm", "--frame-delay", "0", "--stop-after", "3",
       "--report-transitions", "100"});
  ASSERT_TRUE(std::holds_alternative<PlayRequest>(parsed));
  const PlayRequest& r = std::get<PlayRequest>(parsed);
  EXPECT_EQ(r.changes, (std::vector<std::string>{"Seconds=9", "Mute=1"}));
  EXPECT_EQ(r.saver, "s.scr");
  EXPECT_FALSE(r.shared_memory);
  EXPECT_EQ(r.frame_delay, 0);
  EXPECT_EQ(r.stop_after_s, 3u);
  EXPECT_EQ(r.report_every, 100u);
}

// Each of these gives kExitUsage instead of a request: no arguments, two modes, "-window" with one
// dash, a window id of 0 or a non-number, a negative delay, and two savers.
TEST(PlayCommandLine, RefusesWhatDoesNotGoTogether) {
  for (const Args& args : std::vector<Args>{{},
                                            {"s.scr", "--root", "--window"},
                                            {"s.scr", "--window", "-window-id", "5"},
                                            {"s.scr", "-window"},
                                            {"s.scr", "--window-id", "0"},
                                            {"s.scr", "--window-id", "window"},
                                            {"s.scr", "--frame-delay", "-1"},
                                            {"a.scr", "b.scr"}}) {
    const auto parsed = ParsePlayCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<int>(parsed));
    EXPECT_EQ(std::get<int>(parsed), kExitUsage);
  }
}

// Packs kept.scr, titled "Kept", from a manifest that sets effects 1 and 115, 120 seconds and no
// exit on mouse move. Settings then go to a MemorySettingsStore under the key
// SettingsKeyName("Kept").
class PlaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(dir_ / "player.exe", {'M', 'Z'});
    test::WriteFileBytes(dir_ / "a.bmp", test::Bmp24File(8, 6, [](int32_t, int32_t) { return 0x808080u; }));
    const std::string manifest = R"({"title": "Kept", "effects": [1, 115], "items": [{"file": "a.bmp"}],
        "settings": {"seconds": 120, "exit_mouse_move": false}})";
    PackSaver(SpecFromManifestText(manifest, dir_.path(), "Kept", {}), dir_ / "player.exe", saver_);
  }

  // Both streams are cleared before each run, so each check sees only that run's text.
  int Run(const std::vector<std::string>& changes, bool print) {
    out_.str("");
    err_.str("");
    return PlaySettings(saver_, store_, changes, print, out_, err_);
  }

  test::ScratchDir dir_;
  std::filesystem::path saver_ = dir_ / "kept.scr";
  MemorySettingsStore store_;
  std::ostringstream out_, err_;
};

TEST_F(PlaySettingsTest, PrintsThePayloadsSettingsUnderTheStoredOnes) {
  // With nothing stored, the printed values come from the payload (Seconds=120, Effect=1,115,
  // ExitMouseMove=0), and the rest are defaults.
  ASSERT_EQ(Run({}, true), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            "Seconds=120\nStretch=0\nDisplayOrder=0\nDesktopStart=0\nLoop=1\nMute=0\nShuffleMelody=0\n"
            "Effect=1,115\nEffectSpeed=4\nPlayOneRandom=0\nExitMouseMove=0\nExitMouseButton=1\nExitKeyboard=1\n");
  // A stored value takes the place of the payload's one when printing.
  store_.WriteKey(SettingsKeyName("Kept"), {{"Mute", StoredValue::Dword(1)}});
  ASSERT_EQ(Run({}, true), kExitOk);
  EXPECT_NE(out_.str().find("Mute=1\n"), std::string::npos) << out_.str();
}

TEST_F(PlaySettingsTest, ChangesAreSavedWithTheDialogsRules) {
  // EffectSpeed=99 is saved as 10, and the payload's 120 seconds are saved as 60. With print off,
  // nothing is written to out_.
  ASSERT_EQ(Run({"Mute=1", "EffectSpeed=99"}, false), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "");
  const StoredValues& stored = store_.keys().at(SettingsKeyName("Kept"));
  EXPECT_EQ(stored.size(), kSettingsTable.size());  // the dialog saves all of them
  EXPECT_EQ(stored.at("Mute"), StoredValue::Dword(1));
  EXPECT_EQ(stored.at("EffectSpeed"), StoredValue::Dword(10));
  EXPECT_EQ(stored.at("Seconds"), StoredValue::Dword(60));  // the spin edit's range
}

TEST_F(PlaySettingsTest, RefusedChangesSaveNothing) {
  // Both batches fail as a whole: the store stays empty, so Mute=1 from the first refused batch is
  // not saved either.
  EXPECT_EQ(Run({"Mute=1", "ExitMouseButton=0", "ExitKeyboard=0"}, true), kExitUsage);
  EXPECT_NE(err_.str().find("cannot all be 0"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"Volume=3"}, false), kExitUsage);
  EXPECT_NE(err_.str().find("no setting 'Volume'"), std::string::npos) << err_.str();
  EXPECT_TRUE(store_.keys().empty());
  EXPECT_EQ(out_.str(), "");
}

TEST_F(PlaySettingsTest, AFileWithoutAPayloadFails) {
  // player.exe holds only "MZ", with no payload to read.
  saver_ = dir_ / "player.exe";
  EXPECT_EQ(Run({}, true), kExitFailure);
  EXPECT_NE(err_.str().find("missing or damaged"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace lf::tools
