// The built `lumaframer` command: exit codes and messages end to end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_fixture.h"
#include "support/test_files.h"

namespace lf::tools {
namespace {

namespace fs = std::filesystem;

using test_support::Command;

// Each help request exits with 0 and prints its usage line and every listed name on standard
// output. A --help placed after other arguments still wins.
TEST_F(Command, HelpNamesEveryOptionAndVersionIsTheProjects) {
  struct Case {
    std::string args;
    std::string usage;
    std::vector<std::string> names;
  };
  // The top level answers to both --help and the bare word help. Options that take a range show it
  // in their help text, as with --steps 1..1000000 and --seconds 1..86400.
  const Case cases[] = {
      {"--help", "Usage: lumaframer", {"pack", "inspect", "extract", "render", "--version"}},
      {"help", "Usage: lumaframer", {"pack", "inspect", "extract", "render"}},
      {"pack --help",
       "Usage: lumaframer pack",
       {"SOURCE", "-o,--output", "--player", "--title", "--preview", "--background", "--music", "--max-size",
        "--quiet"}},
      {"inspect -h", "Usage: lumaframer inspect", {"FILE"}},
      {"extract --help", "Usage: lumaframer extract", {"FILE", "FOLDER", "--force"}},
      {"render --help",
       "Usage: lumaframer render",
       {"--effect", "--saver", "--size", "--steps 1..1000000", "--old", "--new", "--out", "--sheet",
        "--sheet-frames", "--columns", "--list", "--seconds 1..86400", "--fps", "--seed", "--desktop", "--item"}},
      {"render s.scr --item 0 --help", "Usage: lumaframer render", {"SAVER", "--item", "--out", "--size", "--seed"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 0) << c.args << ": " << err_;
    EXPECT_NE(out_.find(c.usage), std::string::npos) << c.args << ": " << out_;
    for (const auto& name : c.names) EXPECT_NE(out_.find(name), std::string::npos) << c.args << ": " << name;
  }
  EXPECT_EQ(Run("--version"), 0);
  // The version line is exactly the build's LF_VERSION, joined to the literal at compile time.
  EXPECT_EQ(out_, "lumaframer " LF_VERSION "\n");
}

TEST_F(Command, UsageErrorsNameTheFaultAndExitWithTwo) {
  struct Case {
    std::string args;
    std::string command;  // the prefix of the message
    std::string message;
  };
  // The cases run from a missing command or argument, through unknown options, missing values and
  // numbers out of range, to combinations that only the command itself can judge. Values given as
  // --name=value are checked just like separate ones.
  const Case cases[] = {
      {"", "lumaframer", "which command?"},
      {"bogus", "lumaframer", "no command 'bogus'"},
      {"pack", "lumaframer pack", "SOURCE is required"},
      {"inspect", "lumaframer inspect", "FILE is required"},
      {"extract x.scr", "lumaframer extract", "FOLDER is required"},
      {"inspect a.scr b.scr", "lumaframer inspect", "b.scr"},
      // unknown options
      {"pack --bogus x y", "lumaframer pack", "--bogus"},
      {"inspect --bogus x y", "lumaframer inspect", "--bogus"},
      {"extract --bogus x y", "lumaframer extract", "--bogus"},
      {"render --bogus", "lumaframer render", "--bogus"},
      {"--bogus", "lumaframer", "--bogus"},
      // missing values
      {"pack x --title", "lumaframer pack", "--title"},
      {"pack x -o", "lumaframer pack", "--output"},
      {"render --effect 1 --out", "lumaframer render", "--out"},
      // numbers out of range or not numbers
      {"render --effect 1 --steps 0", "lumaframer render", "--steps"},
      {"render --effect 1 --steps=1000001", "lumaframer render", "--steps"},
      {"render --effect 99999999999", "lumaframer render", "--effect"},
      {"render --effect x", "lumaframer render", "--effect"},
      {"render --saver s.scr --sheet a.png --fps=1001", "lumaframer render", "--fps"},
      {"render --saver s.scr --sheet a.png --seconds 86401", "lumaframer render", "--seconds"},
      {"render --saver s.scr --sheet a.png --seed 2147483648", "lumaframer render", "--seed"},
      {"render --effect 1 --sheet a.png --sheet-frames 0", "lumaframer render", "--sheet-frames"},
      {"render --effect 1 --sheet a.png --columns 1001", "lumaframer render", "--columns"},
      {"render --effect 1 --size 0x5", "lumaframer render", "--size"},
      {"render --effect 1 --size 10", "lumaframer render", "--size: wants WxH"},
      {"render --effect 1 --size 8192x8193", "lumaframer render", "too large"},
      {"pack x --max-size 3840", "lumaframer pack", "--max-size: wants WxH"},
      {"pack x --max-size=0x2160", "lumaframer pack", "--max-size"},
      {"pack x --max-size 40000x10", "lumaframer pack", "--max-size"},
      {"render s.scr --item=-1 --out a.png", "lumaframer render", "--item"},
      {"render s.scr --item 0 --out a.png --seed -1", "lumaframer render", "--seed"},
      // what only the command checks
      {"render s.scr --item 0", "lumaframer render", "--out"},
      {"render --item 0 --out a.png", "lumaframer render", "SAVER"},
      {"render --saver s.scr --effect 1", "lumaframer render", "do not go together"},
      {"render --saver s.scr", "lumaframer render", "nothing to write"},
      {"render", "lumaframer render", "which effect"},
  };
  // Usage errors exit with 2, which keeps them apart from the 1 that failures in the work itself
  // return.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 2) << c.args << ": " << err_;
    // The message starts with the command's name and a colon, so err_ is compared up to two
    // characters past the name.
    EXPECT_EQ(err_.substr(0, c.command.size() + 2), c.command + ": ") << c.args << ": " << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.args << ": " << err_;
    // Every usage error also points to that command's --help and writes nothing to standard
    // output.
    EXPECT_NE(err_.find("Run '" + c.command + " --help'"), std::string::npos) << c.args << ": " << err_;
    EXPECT_EQ(out_, "") << c.args;
  }
}

#ifndef _WIN32
// On Windows the arguments come from the wide command line and are always
// UTF-8; elsewhere they are whatever bytes the caller passed.
TEST_F(Command, ArgumentsThatAreNotUtf8AreRefusedByName) {
  struct Case {
    std::string args;
    std::string message;
  };
  // Single quotes make the shell pass these bytes through unchanged. Positions count from 1: in
  // x\xC3( the bad sequence C3 28 starts at byte 2, and in src\xFF the FF is byte 4.
  const Case cases[] = {
      {"pack --title 'x\xC3(' src", "lumaframer pack: --title: bytes that are not UTF-8 (C3 28 at byte 2)"},
      {"pack -o 'a\xED\xA0\x80' src", "lumaframer pack: --output: bytes that are not UTF-8"},
      {"pack --music ok.wav --music '\xC0\xAF.wav' src", "lumaframer pack: --music: bytes that are not UTF-8"},
      {"pack 'src\xFF'", "lumaframer pack: SOURCE: bytes that are not UTF-8 (FF at byte 4)"},
      {"inspect '\xC0\xA9.scr'", "lumaframer inspect: FILE: bytes that are not UTF-8"},
      {"render --effect 1 --sheet '\xF4\x90\x80\x80.png'", "lumaframer render: --sheet: bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 2) << c.args << ": " << err_;
    // Only a prefix is compared, so whatever follows the message, such as a hint, may vary.
    EXPECT_EQ(err_.substr(0, c.message.size()), c.message) << c.args;
  }
}
#endif

TEST_F(Command, PackInspectAndExtractTheSamples) {
  const fs::path player = dir_ / "player.exe";
  // Two bytes are enough for pack to accept this file as the player, as the exit code of 0 below
  // shows.
  test::WriteFileBytes(player, {'M', 'Z'});
  const fs::path saver = dir_ / "samples.scr";
  // The output given as samples is written as samples.scr, the path held in `saver`.
  ASSERT_EQ(Run("pack --quiet --player=" + Quoted(player) + " -o " + Quoted(dir_ / "samples") + " " +
                Quoted(fs::path(LF_SAMPLES_DIR) / "manifest.json")),
            0)
      << err_;
  EXPECT_NE(out_.find("wrote"), std::string::npos);
  EXPECT_TRUE(fs::exists(saver));

  EXPECT_EQ(Run("inspect " + Quoted(saver)), 0) << out_ << err_;
  EXPECT_NE(out_.find("result: ok"), std::string::npos);

  // The sample manifest yields at least one image and one track, each under a name numbered from
  // 01.
  EXPECT_EQ(Run("extract " + Quoted(saver) + " " + Quoted(dir_ / "items")), 0) << out_ << err_;
  EXPECT_TRUE(fs::exists(dir_ / "items" / "image-01.jpg"));
  EXPECT_TRUE(fs::exists(dir_ / "items" / "track-01.wav"));
  // A second extraction into the same, now full, folder needs --force.
  EXPECT_EQ(Run("extract " + Quoted(saver) + " " + Quoted(dir_ / "items")), 1);
  EXPECT_NE(err_.find("--force"), std::string::npos);
  EXPECT_EQ(Run("extract --force " + Quoted(saver) + " " + Quoted(dir_ / "items")), 0);
}

TEST_F(Command, FailuresExitWithOneAndSayWhy) {
  const fs::path plain = dir_ / "plain.exe";
  // 500 bytes of one value carry no payload, so inspect and extract both exit with 1 and give a
  // reason on standard error.
  test::WriteFileBytes(plain, std::vector<uint8_t>(500, 7));
  EXPECT_EQ(Run("inspect " + Quoted(plain)), 1);
  EXPECT_NE(err_.find("no readable payload"), std::string::npos) << err_;
  EXPECT_EQ(Run("extract " + Quoted(plain) + " " + Quoted(dir_ / "x")), 1);
  EXPECT_NE(err_.find("no payload"), std::string::npos) << err_;

  const fs::path bad = dir_ / "bad.json";
  // An empty JSON object is read as a manifest that names no items.
  test::WriteFileBytes(bad, {'{', '}'});
  EXPECT_EQ(Run("pack --player " + Quoted(plain) + " " + Quoted(bad)), 1);
  EXPECT_NE(err_.find("names no items"), std::string::npos) << err_;

}

// A copy of the command in a build tree of its own, with or without a
// Windows build beside it.
TEST_F(Command, PackFindsThePlayerInTheWindowsBuildBesideItsOwn) {
  // The copy sits in build/native/tools, so pack looks for a player in the folders beside its own
  // build.
  const fs::path command = dir_ / "build" / "native" / "tools" / fs::path(LF_LUMAFRAMER_EXE).filename();
  fs::create_directories(command.parent_path());
  fs::copy_file(LF_LUMAFRAMER_EXE, command);
  const std::string pack = "pack --quiet -o " + Quoted(dir_ / "out") + " " + Quoted(fs::path(LF_SAMPLES_DIR) / "pictures");

  // With no player anywhere, pack exits with 1 and names every place it looked, along with the
  // --player option.
  EXPECT_EQ(Run(pack, command), 1);
  EXPECT_NE(err_.find("no player program found; looked for:"), std::string::npos) << err_;
  EXPECT_NE(err_.find("--player FILE"), std::string::npos) << err_;
  for (const char* place : {"native", "win64", "win32", "share"})
    EXPECT_NE(err_.find(place), std::string::npos) << place << ": " << err_;
  // The failed pack leaves no out.scr behind.
  EXPECT_FALSE(fs::exists(dir_ / "out.scr"));

  // pack --help from the same copy describes that search order.
  ASSERT_EQ(Run("pack --help", command), 0);
  EXPECT_NE(out_.find("Without --player, the player program is the first of:"), std::string::npos) << out_;
  EXPECT_NE(out_.find("win64"), std::string::npos) << out_;

  fs::create_directories(dir_ / "build" / "win64" / "tools");
  // A file named lumaframer.scr under build/win64/tools is found, so the same pack now succeeds
  // and writes out.scr.
  test::WriteFileBytes(dir_ / "build" / "win64" / "tools" / "lumaframer.scr", {'M', 'Z'});
  EXPECT_EQ(Run(pack, command), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "out.scr"));
}

}  // namespace
}  // namespace lf::tools
