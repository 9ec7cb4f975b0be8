/*
 * Tests ReadData, which takes a saver file and fills a RunData with its payload, stored settings,
 * panel state, random choices and prepared background. The fixture writes a saver from a
 * PayloadSpec with two pictures and three tracks into a scratch folder. It then builds a
 * ReadDataContext that points at its own settings store, panel, generator seeded 42 and temp
 * folder, plus a title callback that records each caption it is given. With the first argument
 * true, the tests show ReadData reads header and settings but leaves the tables empty and draws
 * nothing; with false it reads the tables, repairs stored values and renders the background.
 * Replaying a Random(42) against the fixture's generator shows which draws, if any, happened.
 */
#include "show/read_data.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "payload/payload_fixture.h"
#include "slideshow/gradient.h"
#include "support/test_files.h"

namespace lf {
namespace {

// A Windows bitmap of one colour (r, g, b).
std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  // Packs the channels as 0xRRGGBB, so (1, 2, 3) gives 0x010203; the lambda ignores its
  // coordinates, so every pixel gets that value.
  const uint32_t rgb = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  return test::Bmp24File(w, h, [rgb](int32_t, int32_t) { return rgb; });
}

class ReadDataTest : public ::testing::Test {
 protected:
  // dir_ is declared before temp_, so it is built first and its path exists when the temp folder
  // is made from it.
  ReadDataTest() : temp_(dir_.path()) {}

  // The title also names the settings key that the settings tests write under, so changing it here
  // breaks those tests.
  PayloadSpec Spec() {
    PayloadSpec s;
    s.extra[ExtraString::kTitle] = "Read Test";
    s.extra[ExtraString::kEffect] = std::string("\x01\x02", 2);
    s.header.back_color1 = 0x0000FF;  // red
    s.header.back_color2 = 0xFF0000;  // blue
    s.header.seconds = 9;
    for (const char* ext : {".bmp", ".jpg"}) {
      PayloadSpec::Media m;
      m.record.ext = ext;
      // Every image holds the same small bitmap whatever its extension; these tests check the
      // tables, not decoding.
      m.data = ItemData::FromBytes(Bmp(4, 4, 1, 2, 3), std::string("item") + ext);
      s.images.push_back(m);
    }
    for (const char* ext : {".wav", ".mid", ".mp3"}) {
      PayloadSpec::Media t;
      t.record.ext = ext;
      // Tracks are 300 pattern bytes rather than real audio; only their records and count are
      // checked.
      t.data = ItemData::FromBytes(test::Pattern(300, 7), std::string("track") + ext);
      s.music.push_back(t);
    }
    return s;
  }

  // The client size of 64 × 48 is the size the background is rendered at, which the full-run test
  // rebuilds pixel for pixel.
  ReadDataContext Context(const std::filesystem::path& program) {
    ReadDataContext c;
    c.program = program;
    c.store = &store_;
    c.panel = &panel_;
    c.random = &random_;
    c.client_width = 64;
    c.client_height = 48;
    c.temp = &temp_;
    // Appends each title handed over, so a test can check that it was set once, with what text, or
    // not at all.
    c.set_title = [this](const std::string& t) { titles_.push_back(t); };
    return c;
  }

  std::filesystem::path Saver(const PayloadSpec& contents) { return test::WriteSaver(dir_.path(), contents); }

  test::ScratchDir dir_;
  TempFolder temp_;
  MemorySettingsStore store_;
  PanelState panel_;
  // Seeded so tests can construct another Random(42) and compare its next value to see whether
  // ReadData drew anything.
  Random random_{42};
  std::vector<std::string> titles_;
  // Shared by the fixture's tests; a test that needs a second result in one body uses its own
  // local RunData.
  RunData run_;
};

TEST_F(ReadDataTest, FullRunReadsTablesSettingsAndBackground) {
  const auto saver = Saver(Spec());
  ASSERT_TRUE(ReadData(false, Context(saver), run_));
  EXPECT_EQ(run_.payload.images.size(), 2u);
  EXPECT_EQ(run_.payload.music.size(), 3u);
  EXPECT_EQ(run_.payload.header.seconds, 9);
  // Both indices start at the first entry, and the window colour is taken from back_color1.
  EXPECT_EQ(run_.current_image, 0);
  EXPECT_EQ(run_.current_music, 0);
  EXPECT_EQ(run_.window_color, 0x0000FF);
  EXPECT_EQ(titles_, std::vector<std::string>{"Read Test"});
  EXPECT_EQ(panel_.seconds(), 9);
  // The header's gradient (style 0) from red to blue, at the window's size.
  Bitmap32 gradient(64, 48);
  // The expected picture is built with the same gradient helpers, so the comparison below checks
  // sizing and colour order exactly.
  FillGradient(gradient, GradientCodeForStyle(0), 0x0000FF, 0xFF0000, Rect{0, 0, 64, 48});
  EXPECT_TRUE(run_.background_bitmap == gradient);
  // Spec sets no background extension, so no picture is loaded.
  EXPECT_FALSE(run_.background_picture.has_value());
}

TEST_F(ReadDataTest, BackgroundPictureIsDrawnOverTheGradient) {
  PayloadSpec contents = Spec();
  contents.header.background_ext = ".bmp";
  contents.header.background_picture_mode = 0;  // tiled
  contents.background = ItemData::FromBytes(Bmp(8, 8, 0, 255, 0), "bg.bmp");
  ASSERT_TRUE(ReadData(false, Context(Saver(contents)), run_));
  ASSERT_TRUE(run_.background_picture.has_value());
  EXPECT_EQ(run_.background_picture->width, 8);
  // (40, 30) lies beyond the first 8 × 8 tile, so finding green there shows the picture was
  // repeated across the window and not drawn once.
  EXPECT_EQ(run_.background_bitmap.GetPixel(40, 30), FromGdiColor(0x00FF00));
}

TEST_F(ReadDataTest, StoredSettingsReplaceTheDefaultsBeforeThePanelIsFilled) {
  // Seconds 0, an out-of-range display order and all three exit flags off are values only a
  // hand-edited store would hold.
  store_.WriteKey(SettingsKeyName("Read Test"), {{"Seconds", StoredValue::Dword(0)},
                                                 {"DisplayOrder", StoredValue::Dword(7)},
                                                 {"Effect", StoredValue::String(std::string(1, '\x73'))},
                                                 {"ExitMouseMove", StoredValue::Dword(0)},
                                                 {"ExitMouseButton", StoredValue::Dword(0)},
                                                 {"ExitKeyboard", StoredValue::Dword(0)}});
  const auto saver = Saver(Spec());
  // The dialog takes the stored values as they stand; the panel keeps its rules.
  ASSERT_TRUE(ReadData(true, Context(saver), run_));
  // In this mode the stored seconds land in the header unchanged, while the panel clamps its own
  // copy to 1 below.
  EXPECT_EQ(run_.payload.header.seconds, 0);
  EXPECT_EQ(run_.payload.extra[ExtraString::kEffect], std::string(1, '\x73'));
  // The panel's effect flags follow the stored string, not Spec's, so the flag for index 0 is now
  // clear.
  EXPECT_TRUE(panel_.effects()[114]);
  EXPECT_FALSE(panel_.effects()[0]);
  EXPECT_EQ(panel_.seconds(), 1);
  // With every exit flag stored off, the panel still checks the keyboard exit.
  EXPECT_TRUE(panel_.checked(CheckBox::kExitKeyboard));

  // A full-screen run repairs what only a hand-edited store produces.
  RunData full;
  // Same saver and store in full-run mode: seconds rise to 1, display order falls back to 0, and
  // keyboard exit is turned on so at least one way out remains.
  ASSERT_TRUE(ReadData(false, Context(saver), full));
  EXPECT_EQ(full.payload.header.seconds, 1);
  EXPECT_EQ(full.payload.header.display_order, 0);
  EXPECT_FALSE(full.payload.header.exit_mouse_move);
  EXPECT_FALSE(full.payload.header.exit_mouse_button);
  EXPECT_TRUE(full.payload.header.exit_keyboard);
}

TEST_F(ReadDataTest, PreviewOnlyReadsNoTableAndDrawsNothing) {
  PayloadSpec contents = Spec();
  // All three random flags are set, yet this mode must make no draw.
  contents.header.random_colors = true;
  contents.header.random_gradient = true;
  contents.header.play_one_random = true;
  ASSERT_TRUE(ReadData(true, Context(Saver(contents)), run_));
  EXPECT_TRUE(run_.payload.images.empty());
  EXPECT_TRUE(run_.payload.music.empty());
  EXPECT_TRUE(run_.background_bitmap.empty());
  // The header's counts are read even though the music table is not.
  EXPECT_EQ(run_.payload.header.music_count, 3);
  // back_color1 keeps the stored red despite random_colors.
  EXPECT_EQ(run_.payload.header.back_color1, 0x0000FF);
  Random fresh(42);
  EXPECT_EQ(random_.Next(1000000), fresh.Next(1000000));  // nothing was drawn
  EXPECT_EQ(titles_, std::vector<std::string>{"Read Test"});
}

TEST_F(ReadDataTest, RandomChoicesComeFromTheGenerator) {
  PayloadSpec contents = Spec();
  contents.header.random_colors = true;
  contents.header.random_gradient = true;
  contents.header.play_one_random = true;
  const auto saver = Saver(contents);
  ASSERT_TRUE(ReadData(false, Context(saver), run_));

  Random replay(42);
  // Draws blue, then green, then red, and packs them as 0x00BBGGRR, the order ReadData must draw
  // in for the values to match.
  auto colour = [&] {
    const int32_t b = replay.Next(256), g = replay.Next(256), r = replay.Next(256);
    return r | g << 8 | b << 16;
  };
  // Draw order: first colour, second colour, style in 1..8, then the track index in 0..2; any
  // change to this order breaks every comparison below.
  const int32_t c1 = colour(), c2 = colour();
  const int32_t style = replay.Next(8) + 1;
  const int32_t track = replay.Next(3);
  EXPECT_EQ(run_.payload.header.back_color1, c1);
  EXPECT_EQ(run_.window_color, c1);
  EXPECT_EQ(run_.payload.header.back_color2, c2);
  EXPECT_EQ(run_.payload.header.gradient_style, style);
  // play_one_random cuts the music table to the drawn track and sets music_count to 1.
  ASSERT_EQ(run_.payload.music.size(), 1u);
  EXPECT_EQ(run_.payload.header.music_count, 1);
  EXPECT_EQ(run_.payload.music[0].ext, contents.music[static_cast<size_t>(track)].record.ext);
}

TEST_F(ReadDataTest, OneTrackDrawsNothingForPlayOneRandom) {
  PayloadSpec contents = Spec();
  contents.music.resize(1);
  contents.header.play_one_random = true;
  ASSERT_TRUE(ReadData(false, Context(Saver(contents)), run_));
  EXPECT_EQ(run_.payload.music.size(), 1u);
  Random fresh(42);
  // With only one track there is nothing to choose, so the generator stays untouched.
  EXPECT_EQ(random_.Next(1000000), fresh.Next(1000000));
}

TEST_F(ReadDataTest, DamagedPayloadsFail) {
  const auto saver = Saver(Spec());
  const auto bytes = test::ReadFileBytes(saver);

  const auto plain = dir_ / "plain.exe";
  // A file of pattern bytes that carries no payload at all.
  test::WriteFileBytes(plain, test::Pattern(5000, 3));
  auto wrong_marker = bytes;
  // Changing only the final byte leaves the payload whole apart from its last byte.
  wrong_marker.back() = 'R';
  // Drops the last 100 bytes, and tiny keeps only the last 20, so both fail whatever sizes the end
  // of the file records.
  const std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 100);
  const std::vector<uint8_t> tiny(bytes.end() - 20, bytes.end());

  for (const auto& [name, content] : {std::pair{"wrong-marker.scr", wrong_marker}, std::pair{"truncated.scr", truncated},
                                      std::pair{"tiny.scr", tiny}}) {
    test::WriteFileBytes(dir_ / name, content);
  }
  for (const char* name : {"plain.exe", "wrong-marker.scr", "truncated.scr", "tiny.scr"}) {
    RunData run;
    titles_.clear();
    EXPECT_FALSE(ReadData(false, Context(dir_ / name), run)) << name;
    // Each failure happens before the title callback is reached.
    EXPECT_TRUE(titles_.empty()) << name;  // the caption stays the application's
  }
}

TEST_F(ReadDataTest, BadSettingsOrBackgroundFail) {
  const auto saver = Saver(Spec());
  // Seconds stored as a string instead of a DWORD makes the read fail.
  store_.WriteKey(SettingsKeyName("Read Test"), {{"Seconds", StoredValue::String("5")}});
  EXPECT_FALSE(ReadData(true, Context(saver), run_));

  // The store is cleared between cases so each one holds a single bad value.
  store_.keys().clear();
  store_.WriteKey(SettingsKeyName("Read Test"), {{"Effect", StoredValue::String(std::string(1, '\x75'))}});
  EXPECT_FALSE(ReadData(true, Context(saver), run_));

  store_.keys().clear();
  PayloadSpec contents = Spec();
  contents.header.background_ext = ".bmp";
  // A background whose bytes do not decode makes the full run fail after the title was set.
  contents.background = ItemData::FromBytes(test::Pattern(500, 1), "bg.bmp");  // not a picture
  RunData run;
  EXPECT_FALSE(ReadData(false, Context(Saver(contents)), run));
  // The title had been taken by then.
  EXPECT_EQ(titles_.back(), "Read Test");

  // An extension holding ".." and a backslash is refused as well.
  contents.header.background_ext = "..\\x";
  RunData unsafe;
  EXPECT_FALSE(ReadData(false, Context(Saver(contents)), unsafe));
}

TEST_F(ReadDataTest, MissingProgramFileIsNotTheLoadFailure) {
  // A program file that cannot be opened throws SourceError instead of returning false like a
  // damaged payload.
  EXPECT_THROW(ReadData(false, Context(dir_ / "missing.scr"), run_), SourceError);
}

}  // namespace
}  // namespace lf
