// The names `lumaframer pack` gives screen savers and their titles, and the
// sources it takes, end to end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/path_text.h"
#include "payload/reader.h"
#include "support/command_fixture.h"
#include "support/test_files.h"

namespace lf::tools {
namespace {

namespace fs = std::filesystem;

// Runs the built command through the Command fixture's Run, which returns the exit code and leaves
// the output in out_ and err_. SetUp writes a two-byte file starting with MZ, which every run
// passes as the player.
class PackNames : public test_support::Command {
 protected:
  void SetUp() override { test::WriteFileBytes(player_, {'M', 'Z'}); }

  // A folder `name` (UTF-8) under `base` holding one picture.
  static fs::path Folder(const fs::path& base, const std::string& name) {
    // PathFromText turns the UTF-8 name into a path, so names outside ASCII reach the file system
    // as written.
    const fs::path folder = base / PathFromText(name);
    fs::create_directories(folder);
    test::WriteFileBytes(folder / "a.bmp", Picture());
    return folder;
  }
  static std::vector<uint8_t> Picture() {
    return test::Bmp24File(4, 3, [](int32_t, int32_t) { return 0x336699u; });
  }
  // Every run puts --quiet and the quoted player path before the case's own arguments.
  std::string Pack(const std::string& args) { return "pack --quiet --player " + Quoted(player_) + " " + args; }
  static std::string Title(const fs::path& saver) {
    // Reads only the header and strings, which is enough for the title without loading the images.
    return ReadPayloadFile(saver, ReadScope::kHeaderAndStrings).extra[ExtraString::kTitle];
  }

  fs::path player_ = dir_ / "player.exe";
};

// The cases show that without -o the screen saver lands in the folder the command runs in. With
// -o, a folder gets the title plus .scr, with ":" and "/" becoming "_".
TEST_F(PackNames, TheOutputAndTheTitleComeFromTheSourcesWholeName) {
  struct Case {
    std::string folder;   // made under the case's folder, with one picture
    std::string run_in;   // where the command runs, under the case's folder
    std::string args;     // after the options that every case has
    std::string written;  // the screen saver, under the case's folder
    std::string title;    // stored, in Windows-1252
  };
  const Case cases[] = {
      // dots are part of the name, never an extension to replace
      {"2023.07.14 Beach", "", "\"2023.07.14 Beach\"", "2023.07.14 Beach.scr", "2023.07.14 Beach"},
      {"St. Ives", "", "\"St. Ives/\"", "St. Ives.scr", "St. Ives"},
      // the folder's name whatever the spelling of its path
      {"holiday", "", "holiday/", "holiday.scr", "holiday"},
      {"holiday", "", "holiday/./", "holiday.scr", "holiday"},
      {"Summer", "Summer", ".", "Summer/Summer.scr", "Summer"},
      {"Autumn", "Autumn/sub", "..", "Autumn/sub/Autumn.scr", "Autumn"},
      // -o: .scr appended, replacing only .scr or .json; a folder gets TITLE.scr
      {"holiday", "", "-o show.v2 holiday", "show.v2.scr", "holiday"},
      {"holiday", "", "-o SHOW.SCR holiday", "SHOW.SCR", "holiday"},
      {"holiday", "", "-o show.json holiday", "show.scr", "holiday"},
      {"holiday", "", "-o out/ holiday", "out/holiday.scr", "holiday"},
      {"holiday", "", "-o out/ --title \"Mine: 2/3\" holiday", "out/Mine_ 2_3.scr", "Mine: 2/3"},
      {"holiday", "out", "-o . ../holiday", "out/holiday.scr", "holiday"},
      // names outside Windows-1252: the file keeps the name, the title what the code page holds
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA 2023", "", "\"\xC5\x81\xC3\xB3" "d\xC5\xBA 2023\"",
       "\xC5\x81\xC3\xB3" "d\xC5\xBA 2023.scr", "L\xF3" "dz 2023"},
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
       "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.scr", "Moskva"},
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1.scr", "Ellada"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC trip", "", "\"\xE6\x9D\xB1\xE4\xBA\xAC trip\"", "\xE6\x9D\xB1\xE4\xBA\xAC trip.scr",
       "__ trip"},
      {"Caf\xC3\xA9 \xE2\x82\xAC", "", "\"Caf\xC3\xA9 \xE2\x82\xAC\"", "Caf\xC3\xA9 \xE2\x82\xAC.scr", "Caf\xE9 \x80"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own base folder, case1, case2 and so on, so the repeated "holiday"
    // folders and their outputs never meet.
    const fs::path base = dir_ / ("case" + std::to_string(++n));
    Folder(base, c.folder);
    // An empty run_in gives the base itself. "Autumn/sub" is made inside the case's picture
    // folder, so ".." from there names Autumn.
    fs::create_directories(base / PathFromText(c.run_in));
    // out exists in every case, so "-o out/" always names an existing folder.
    fs::create_directories(base / "out");
    const std::string what = c.folder + " " + c.args;
    // The command runs in base/run_in, so relative sources such as "." and "../holiday" resolve
    // from there.
    EXPECT_EQ(Run(Pack(c.args), LF_LUMAFRAMER_EXE, base / PathFromText(c.run_in)), 0) << what << ": " << err_;
    const fs::path written = base / PathFromText(c.written);
    ASSERT_TRUE(fs::is_regular_file(written)) << what << ": " << out_;
    // The progress line names only the written file's name, followed by ": 1 item".
    EXPECT_NE(out_.find(PathText(fs::path(PathFromText(c.written)).filename()) + ": 1 item"), std::string::npos)
        << what << ": " << out_;
    // The title is compared byte for byte as stored.
    EXPECT_EQ(Title(written), c.title) << what;
  }
}

// Only the final extension is dropped: Zoo.2023.json gives Zoo.2023.scr, not Zoo.scr.
TEST_F(PackNames, AManifestOrAPictureGivesItsNameWithoutItsExtension) {
  Folder(dir_.path(), "pictures");
  const std::string manifest = R"({"items": ["pictures/a.bmp"]})";
  test::WriteFileBytes(dir_ / "Zoo.2023.json", {manifest.begin(), manifest.end()});
  test::WriteFileBytes(dir_.path() / PathFromText("\xC5\xBBywiec beach.bmp"), Picture());
  struct Case {
    std::string source, written, title;
  };
  for (const Case& c : {Case{"Zoo.2023.json", "Zoo.2023.scr", "Zoo.2023"},
                        Case{"\xC5\xBBywiec beach.bmp", "\xC5\xBBywiec beach.scr", "Zywiec beach"}}) {
    // The source is quoted because one name holds a space.
    EXPECT_EQ(Run(Pack("\"" + c.source + "\""), LF_LUMAFRAMER_EXE, dir_.path()), 0) << c.source << ": " << err_;
    const fs::path written = dir_.path() / PathFromText(c.written);
    ASSERT_TRUE(fs::is_regular_file(written)) << c.source << ": " << out_;
    EXPECT_EQ(Title(written), c.title);
    EXPECT_EQ(ReadPayloadFile(written).images.size(), 1u);
  }
}

// "-o show" gets .scr appended, so both folders write show.scr. Making the beach screen saver
// twice mentions no replacing. Making the zoo one over it names the replaced screen saver by its
// title.
TEST_F(PackNames, ReplacingAnotherScreenSaverIsSaidAndOtherFilesAreLeftAlone) {
  Folder(dir_.path(), "2023.07.14 Beach");
  Folder(dir_.path(), "2023.07.21 Zoo");
  const std::string beach = Pack("-o show \"2023.07.14 Beach\""), zoo = Pack("-o show \"2023.07.21 Zoo\"");
  ASSERT_EQ(Run(beach, LF_LUMAFRAMER_EXE, dir_.path()), 0) << err_;
  ASSERT_EQ(Run(beach, LF_LUMAFRAMER_EXE, dir_.path()), 0) << err_;
  EXPECT_EQ(out_.find("replaced"), std::string::npos) << out_;  // the same screen saver made again
  ASSERT_EQ(Run(zoo, LF_LUMAFRAMER_EXE, dir_.path()), 0) << err_;
  EXPECT_NE(out_.find("replaced the screen saver \"2023.07.14 Beach\""), std::string::npos) << out_;
  EXPECT_EQ(Title(dir_ / "show.scr"), "2023.07.21 Zoo");

  // A .scr file that holds no screen saver is refused with exit code 1, and its bytes stay as they
  // were.
  const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
  test::WriteFileBytes(dir_ / "mine.scr", mine);
  EXPECT_EQ(Run(Pack("-o mine \"2023.07.21 Zoo\""), LF_LUMAFRAMER_EXE, dir_.path()), 1);
  EXPECT_NE(err_.find("mine.scr: already exists and is not a screen saver"), std::string::npos) << err_;
  EXPECT_EQ(test::ReadFileBytes(dir_ / "mine.scr"), mine);
}

// Each source is refused with exit code 1 and a message naming it as typed, trailing slash
// included. A missing name without an extension is looked for as a folder, and one with .json or
// .jpg as a file. photo.jpg has a picture's extension but holds "hi".
TEST_F(PackNames, ASourceThatIsNoFolderManifestOrPictureIsNamed) {
  test::WriteFileBytes(dir_ / "notes.txt", {'h', 'i'});
  test::WriteFileBytes(dir_ / "photo.jpg", {'h', 'i'});
  struct Case {
    std::string source, message;
  };
  const Case cases[] = {
      {"holidy/", "holidy/: no such folder"},
      {"holidy", "holidy: no such folder"},
      {"gone.json", "gone.json: no such file"},
      {"gone.jpg", "gone.jpg: no such file"},
      {"notes.txt", "notes.txt: not a folder, a manifest (.json), a picture or a video clip"},
      {"photo.jpg", "photo.jpg: not a picture or video clip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(Pack(c.source), LF_LUMAFRAMER_EXE, dir_.path()), 1) << c.source;
    EXPECT_NE(err_.find("lumaframer pack: " + c.message), std::string::npos) << c.source << ": " << err_;
  }
  // After all the refusals, no .scr file exists in the folder.
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_NE(PathText(entry.path().extension()), ".scr") << PathText(entry.path());
}

}  // namespace
}  // namespace lf::tools
