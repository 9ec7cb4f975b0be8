// Packing a folder or manifest dropped onto the command in Explorer.

#include "tools/drop.h"

#include <gtest/gtest.h>

#include <string>

#include "author/pack.h"
#include "payload/path_text.h"
#include "payload/reader.h"
#include "support/test_files.h"

namespace lf::tools {

using namespace lf::author;
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

// Each case gives DroppedPath the arguments and whether the process has a console of its own. A
// path comes back only for exactly one argument that names an existing folder or file while the
// console is the process's own, and that path must read back, through PathText, as the argument
// unchanged.
TEST(Drop, OnlyAStartWithAConsoleOfItsOwnAndOneExistingPathIsADrop) {
  test::ScratchDir dir;
  fs::create_directories(dir / "holiday");
  test::WriteFileBytes(dir / "show.json", Text("{}"));
  // Both paths are made from the scratch folder, so whether they exist does not depend on the
  // folder the test runs in.
  const std::string folder = PathText(dir / "holiday"), manifest = PathText(dir / "show.json");
  struct Case {
    Args args;
    bool own_console;
    bool drop;
  };
  // The refused cases are no console of its own, no argument, a subcommand before the path, two
  // paths, a path that does not exist, and an option.
  const Case cases[] = {
      {{folder}, true, true},
      {{manifest}, true, true},
      {{folder}, false, false},  // typed in a shell, which shares its console
      {{}, true, false},
      {{"pack", folder}, true, false},
      {{folder, manifest}, true, false},
      {{PathText(dir / "missing")}, true, false},
      {{"--help"}, true, false},
  };
  for (const auto& c : cases) {
    const auto got = DroppedPath(c.args, c.own_console);
    // The label shows "(none)" for an empty argument list, so front() is never called on it.
    EXPECT_EQ(got.has_value(), c.drop) << (c.args.empty() ? "(none)" : c.args.front()) << " " << c.own_console;
    if (got) {
      EXPECT_EQ(PathText(*got), c.args.front());
    }
  }
}

// The output keeps the dropped path's parent and final name and adds ".scr". A trailing separator
// is ignored, and dots inside a folder name stay: "2023.07.14 Beach" gives "2023.07.14 Beach.scr".
// A manifest's ".json" is replaced, so Summer.json gives Summer.scr.
TEST(Drop, TheScreenSaverGoesBesideTheFolderOrTheManifest) {
  const fs::path root = fs::absolute("/r");
  EXPECT_EQ(DropOutputFor(root / "photos" / "holiday"), root / "photos" / "holiday.scr");
  EXPECT_EQ(DropOutputFor(root / "photos" / "holiday" / ""), root / "photos" / "holiday.scr");
  EXPECT_EQ(DropOutputFor(root / "shows" / "Summer.json"), root / "shows" / "Summer.scr");
  EXPECT_EQ(DropOutputFor(root / "photos" / "2023.07.14 Beach"), root / "photos" / "2023.07.14 Beach.scr");
  EXPECT_EQ(DropOutputFor(root / "photos" / "St. Ives" / ""), root / "photos" / "St. Ives.scr");
  // A root path has no final name to build an output from, so PackError is thrown.
  EXPECT_THROW(DropOutputFor(fs::absolute("/").root_path()), PackError);
}

// Sets up bin/lumaframer.exe (self_, passed to every PackDropped) beside bin/lumaframer.scr, and a
// photos/holiday folder holding one 4x3 bitmap and one text file. The refusal test removes
// bin/lumaframer.scr and expects "no player program found".
class DropPack : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "bin");
    test::WriteFileBytes(self_, Text("MZ command"));
    test::WriteFileBytes(dir_ / "bin" / "lumaframer.scr", Text("MZ player"));
    fs::create_directories(folder_);
    test::WriteFileBytes(folder_ / "a.bmp", test::Bmp24File(4, 3, [](int32_t, int32_t) { return 0x336699u; }));
    test::WriteFileBytes(folder_ / "notes.txt", Text("hello"));
  }

  test::ScratchDir dir_;
  fs::path self_ = dir_ / "bin" / "lumaframer.exe";
  fs::path folder_ = dir_ / "photos" / "holiday";
  fs::path output_ = dir_ / "photos" / "holiday.scr";
};

TEST_F(DropPack, AFolderBecomesFolderScrBesideItAndADropAgainReplacesIt) {
  // In the second round the drop meets the screen saver that the first round wrote. It must
  // replace it rather than refuse, and it still reports one item.
  for (int round = 0; round < 2; ++round) {
    const DropOutcome out = PackDropped(folder_, self_);
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_NE(out.text.find("wrote " + PathText(output_) + ": 1 item"), std::string::npos) << out.text;
    // notes.txt is not a picture, so it is named as skipped and only a.bmp counts as an item.
    EXPECT_NE(out.text.find("skipped notes.txt"), std::string::npos) << out.text;
    EXPECT_EQ(ReadPayloadFile(output_).images.size(), 1u);
  }
}

TEST_F(DropPack, AManifestOrAPictureBecomesItsNameScrBesideIt) {
  test::WriteFileBytes(folder_ / "show.json", Text(R"({"items": ["a.bmp"]})"));
  // The manifest and the picture each give a .scr named after the dropped file with its extension
  // replaced, so show.scr and a.scr land in the folder, each holding one image.
  for (const char* dropped : {"show.json", "a.bmp"}) {
    const DropOutcome out = PackDropped(folder_ / dropped, self_);
    ASSERT_TRUE(out.ok) << dropped << ": " << out.text;
    EXPECT_EQ(ReadPayloadFile(folder_ / fs::path(dropped).replace_extension(".scr")).images.size(), 1u) << dropped;
  }
}

// An iPhone's camera folder with a Polish name: HEIC photos beside AVIF
// pictures from the web, made by heif-enc when the tests are built. The file
// keeps the folder's name; the title spells it in Windows-1252.
TEST_F(DropPack, AFolderOfHeicAndAvifPicturesPacksAsJpegs) {
  const fs::path fixtures = LF_HEIF_FIXTURES;
  const fs::path camera = dir_ / "photos" / PathFromText("\xC5\x81\xC3\xB3\x64\xC5\xBA 2023");
  fs::create_directories(camera);
  // The .HEIC extension is copied in upper case, so the drop must accept it whatever its case.
  fs::copy_file(fixtures / "phone.heic", camera / "IMG_0001.HEIC");
  fs::copy_file(fixtures / "web.avif", camera / "IMG_0002.avif");
  const DropOutcome out = PackDropped(camera, self_);
  ASSERT_TRUE(out.ok) << out.text;
  const fs::path saver = dir_ / "photos" / PathFromText("\xC5\x81\xC3\xB3\x64\xC5\xBA 2023.scr");
  EXPECT_NE(out.text.find("wrote " + PathText(saver) + ": 2 items"), std::string::npos) << out.text;
  const auto payload = ReadPayloadFile(saver);
  ASSERT_EQ(payload.images.size(), 2u);
  // Every stored item has the extension .jpg, so neither picture is kept in its own format.
  for (const auto& item : payload.images) EXPECT_EQ(item.ext, ".jpg");
  EXPECT_EQ(payload.extra[ExtraString::kTitle], "L\xF3" "dz 2023");
}

// The cases run in order against one fixture, and each setup's changes remain for the cases after
// it. For example, output_ still holds "my own" when the last case removes the player.
TEST_F(DropPack, RefusalsNameTheReasonAndLeaveFilesAsTheyWere) {
  struct Case {
    const char* what;
    std::function<fs::path()> setup;  // the path dropped
    std::string reason;
  };
  const Case cases[] = {
      {"another file's name taken", [&] { test::WriteFileBytes(output_, Text("my own")); return folder_; },
       "is not a screen saver"},
      {"a text dropped", [&] { return folder_ / "notes.txt"; }, "not a folder, a manifest (.json), a picture"},
      {"a bad manifest", [&] { test::WriteFileBytes(folder_ / "bad.json", Text("{\"items\": 3}")); return folder_ / "bad.json"; },
       "bad.json"},
      {"no player", [&] { fs::remove(dir_ / "bin" / "lumaframer.scr"); return folder_; }, "no player program found"},
  };
  for (const auto& c : cases) {
    // The setup runs just before its own drop, so the file it writes or removes is in place when
    // PackDropped looks.
    const fs::path dropped = c.setup();
    const DropOutcome out = PackDropped(dropped, self_);
    EXPECT_FALSE(out.ok) << c.what;
    EXPECT_NE(out.text.find(c.reason), std::string::npos) << c.what << ": " << out.text;
  }
  // The file that the first case wrote must keep its bytes through every later refusal, and the
  // bad manifest must leave no bad.scr behind.
  EXPECT_EQ(test::ReadFileBytes(output_), Text("my own"));
  EXPECT_FALSE(fs::exists(folder_ / "bad.scr"));
}

}  // namespace
}  // namespace lf::tools
