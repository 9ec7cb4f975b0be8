// `lumaframer render SAVER --item N` and `render --saver SAVER` end to end:
// the built command composes an item into a PNG file, or plays the whole
// screen saver into pictures, and refuses what it cannot show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "author/png_read.h"
#include "codec/fixtures.h"
#include "payload/path_text.h"
#include "payload/writer.h"
#include "support/test_files.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

// Strings are built piece by piece: GCC 12 misreports long chains of +.
// The command line is UTF-8 and reaches Windows as wide text, so that paths
// outside the ANSI code page arrive as they are.
std::string Quoted(fs::path p) {
  p.make_preferred();
  std::string q = "\"";
  q += PathText(p);
  q += '"';
  return q;
}

int RunCommand(const std::string& args, const fs::path& log) {
  std::string line = Quoted(LF_LUMAFRAMER_EXE);
  line += " render ";
  line += args;
  line += " >";
  line += Quoted(log);
  line += " 2>&1";
#ifdef _WIN32
  line = "\"" + line + "\"";
  return _wsystem(fs::path(std::u8string(line.begin(), line.end())).wstring().c_str());
#else
  const int rc = std::system(line.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
}

TEST(RenderItemCommand, WritesTheItemsFrameOrExplainsWhyNot) {
  test::ScratchDir dir;
  PayloadSpec spec;
  spec.header.back_color1 = spec.header.back_color2 = 0x000080;
  PayloadSpec::Media item;
  item.record.ext = ".bmp";
  item.record.item_size_mode = 2;
  Bitmap32 picture(10, 6);
  picture.Fill(kWhite32);
  item.data = ItemData::FromBytes(test::WriteBmp(picture, test::BmpSpec(24)));
  spec.images.push_back(item);
  test::WriteFileBytes(dir / "player.exe", std::vector<uint8_t>(1000, 0x90));
  WritePayload(dir / "player.exe", dir / "s.scr", spec);
  auto args = [&](const std::string& options, const char* out) {
    std::string a = Quoted(dir / "s.scr");
    a += ' ';
    a += options;
    if (out) {
      a += " --out ";
      a += Quoted(dir / out);
    }
    return a;
  };

  ASSERT_EQ(RunCommand(args("--item 0 --size 30x20", "f.png"), dir / "log"), 0);
  const Bitmap32 frame = author::ReadPng(dir / "f.png");
  ASSERT_EQ(frame.width(), 30);
  ASSERT_EQ(frame.height(), 20);
  EXPECT_EQ(frame.GetPixel(0, 0), Argb(255, 128, 0, 0));
  EXPECT_EQ(frame.GetPixel(10, 7), kWhite32);  // centred: (10, 7, 20, 13)
  EXPECT_EQ(frame.GetPixel(20, 7), Argb(255, 128, 0, 0));

  EXPECT_EQ(RunCommand(args("--item 1", "g.png"), dir / "log"), 1);
  EXPECT_NE(test::ReadFileBytes(dir / "log").size(), 0u);
  EXPECT_FALSE(fs::exists(dir / "g.png"));
  EXPECT_EQ(RunCommand(args("--item 0", nullptr), dir / "log"), 2);
}

// A screen saver of two one-second items, red then green, 20 x 10 pixels.
void WriteTwoItemSaver(const fs::path& dir) {
  PayloadSpec spec;
  spec.header.seconds = 1;
  for (Color32 c : {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0)}) {
    PayloadSpec::Media item;
    item.record.ext = ".bmp";
    Bitmap32 picture(20, 10);
    picture.Fill(c);
    item.data = ItemData::FromBytes(test::WriteBmp(picture, test::BmpSpec(24)));
    spec.images.push_back(item);
  }
  test::WriteFileBytes(dir / "player.exe", std::vector<uint8_t>(1000, 0x90));
  WritePayload(dir / "player.exe", dir / "s.scr", spec);
}

TEST(RenderSaverCommand, PlaysTheWholeScreenSaverOnItsVirtualClock) {
  test::ScratchDir dir;
  WriteTwoItemSaver(dir.path());
  std::string a = "--saver ";
  a += Quoted(dir / "s.scr");
  a += " --size 20x10 --seconds 2 --fps 2 --out ";
  a += Quoted(dir / "frames");
  a += " --sheet ";
  a += Quoted(dir / "sheet.png");

  ASSERT_EQ(RunCommand(a, dir / "log"), 0);
  // Pictures at 0, 0.5, 1, 1.5 and 2 s; one item a second, in order.
  const Color32 expected[] = {Argb(255, 255, 0, 0), Argb(255, 255, 0, 0), Argb(255, 0, 255, 0),
                              Argb(255, 0, 255, 0), Argb(255, 255, 0, 0)};
  for (int i = 0; i < 5; ++i) {
    std::string name = "frame_000";
    name += std::to_string(i);
    name += ".png";
    EXPECT_EQ(author::ReadPng(dir / "frames" / name).GetPixel(10, 5), expected[i]) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "frames" / "frame_0005.png"));
  EXPECT_TRUE(fs::exists(dir / "sheet.png"));

  std::string missing = "--saver ";
  missing += Quoted(dir / "none.scr");
  missing += " --sheet ";
  missing += Quoted(dir / "x.png");
  EXPECT_EQ(RunCommand(missing, dir / "log"), 1);
  EXPECT_FALSE(fs::exists(dir / "x.png"));
}

// Three monitors of different sizes side by side, top-aligned: the first
// item on all of them, then one monitor after another.
TEST(RenderSaverCommand, PicturesSeveralMonitorsSideBySide) {
  test::ScratchDir dir;
  WriteTwoItemSaver(dir.path());
  std::string a = "--saver ";
  a += Quoted(dir / "s.scr");
  a += " --monitors 20x10,30x20,16x12 --seconds 2 --fps 1 --out ";
  a += Quoted(dir / "frames");
  a += " --sheet ";
  a += Quoted(dir / "sheet.png");
  ASSERT_EQ(RunCommand(a, dir / "log"), 0);

  const Color32 red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0), black = Argb(255, 0, 0, 0);
  struct Point {
    int32_t x, y;
  };
  const Point middles[] = {{10, 5}, {35, 10}, {58, 6}};
  const Color32 expected[3][3] = {{red, red, red}, {red, green, red}, {red, green, red}};
  for (int i = 0; i < 3; ++i) {
    std::string name = "frame_000";
    name += std::to_string(i);
    name += ".png";
    const Bitmap32 picture = author::ReadPng(dir / "frames" / name);
    ASSERT_EQ(picture.width(), 66) << name;
    ASSERT_EQ(picture.height(), 20) << name;
    for (int m = 0; m < 3; ++m) {
      EXPECT_EQ(picture.GetPixel(middles[m].x, middles[m].y), expected[i][m]) << name << ", monitor " << m;
    }
    EXPECT_EQ(picture.GetPixel(10, 15), black) << "below the first monitor";
  }
  EXPECT_EQ(author::ReadPng(dir / "sheet.png").width(), 66 * 4 + 8 * 5);

  for (const char* bad : {"20x10,", "20x10,x5", "0x5", "20000x10,20000x10"}) {
    std::string b = "--saver ";
    b += Quoted(dir / "s.scr");
    b += " --sheet ";
    b += Quoted(dir / "bad.png");
    b += " --monitors ";
    b += bad;
    EXPECT_EQ(RunCommand(b, dir / "log"), 2) << bad;
  }
  std::string both = a;
  both += " --size 20x10";
  EXPECT_EQ(RunCommand(both, dir / "log"), 2);
  EXPECT_EQ(RunCommand("--effect 5 --monitors 20x10,20x10 --sheet x.png", dir / "log"), 2);
  EXPECT_FALSE(fs::exists(dir / "bad.png"));
}

// Letters from outside every ANSI code page: the command must open the file
// the argument names, not one spelt from the code page.
TEST(RenderSaverCommand, OpensAndWritesPathsWithLettersOfAnyScript) {
  test::ScratchDir scratch;
  const fs::path dir = scratch.path() / fs::path(u8"Ωμέγα Ärger 夏");
  fs::create_directories(dir);
  WriteTwoItemSaver(dir);
  std::string a = "--saver ";
  a += Quoted(dir / "s.scr");
  a += " --size 20x10 --seconds 1 --sheet ";
  a += Quoted(dir / fs::path(u8"σελίδα.png"));
  ASSERT_EQ(RunCommand(a, scratch / "log"), 0) << PathText(dir);
  EXPECT_EQ(author::ReadPng(dir / fs::path(u8"σελίδα.png")).width(), 20 * 4 + 8 * 5);
  EXPECT_NE(test::ReadFileBytes(scratch / "log").size(), 0u);
}

}  // namespace
}  // namespace lf
