// The built `lumaframer` command: exit codes and messages end to end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "support/test_files.h"

namespace lf::tools {
namespace {

namespace fs = std::filesystem;

class Command : public ::testing::Test {
 protected:
  // Runs the command with `args`; its output lands in out_ and err_.
  int Run(const std::string& args) {
    // Built up piece by piece: GCC 12 misreports one long chain of + here.
    std::string line = Quoted(LF_LUMAFRAMER_EXE);
    line += ' ';
    line += args;
    line += " >";
    line += Quoted(dir_ / "out.txt");
    line += " 2>";
    line += Quoted(dir_ / "err.txt");
#ifdef _WIN32
    // cmd.exe drops the outermost pair of quotes of a line that starts with one.
    line = "\"" + line + "\"";
#endif
    const int rc = std::system(line.c_str());
    out_ = Slurp(dir_ / "out.txt");
    err_ = Slurp(dir_ / "err.txt");
#ifdef _WIN32
    return rc;
#else
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Quoted(fs::path p) {
    p.make_preferred();  // cmd.exe takes a leading '/' for a switch
    std::string q = "\"";
    q += p.string();
    q += '"';
    return q;
  }

  test::ScratchDir dir_;
  std::string out_, err_;
};

TEST_F(Command, HelpAndUsageErrors) {
  for (const char* cmd : {"pack", "inspect", "extract"}) {
    EXPECT_EQ(Run(std::string(cmd) + " --help"), 0) << cmd;
    EXPECT_NE(out_.find(std::string("usage: lumaframer ") + cmd), std::string::npos) << out_;
    EXPECT_EQ(Run(cmd), 2) << cmd;
    EXPECT_NE(err_.find("usage:"), std::string::npos) << err_;
    EXPECT_EQ(Run(std::string(cmd) + " --bogus x y"), 2) << cmd;
    EXPECT_NE(err_.find("unknown option --bogus"), std::string::npos) << err_;
  }
}

TEST_F(Command, PackInspectAndExtractTheSamples) {
  const fs::path player = dir_ / "player.exe";
  test::WriteFileBytes(player, {'M', 'Z'});
  const fs::path saver = dir_ / "samples.scr";
  ASSERT_EQ(Run("pack --quiet --player " + Quoted(player) + " -o " + Quoted(dir_ / "samples") + " " +
                Quoted(fs::path(LF_SAMPLES_DIR) / "manifest.json")),
            0)
      << err_;
  EXPECT_NE(out_.find("wrote"), std::string::npos);
  EXPECT_TRUE(fs::exists(saver));

  EXPECT_EQ(Run("inspect " + Quoted(saver)), 0) << out_ << err_;
  EXPECT_NE(out_.find("result: ok"), std::string::npos);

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
  test::WriteFileBytes(plain, std::vector<uint8_t>(500, 7));
  EXPECT_EQ(Run("inspect " + Quoted(plain)), 1);
  EXPECT_NE(err_.find("no readable payload"), std::string::npos) << err_;
  EXPECT_EQ(Run("extract " + Quoted(plain) + " " + Quoted(dir_ / "x")), 1);
  EXPECT_NE(err_.find("no payload"), std::string::npos) << err_;

  const fs::path bad = dir_ / "bad.json";
  test::WriteFileBytes(bad, {'{', '}'});
  EXPECT_EQ(Run("pack --player " + Quoted(plain) + " " + Quoted(bad)), 1);
  EXPECT_NE(err_.find("names no items"), std::string::npos) << err_;

  if (!fs::exists(fs::path(LF_LUMAFRAMER_EXE).parent_path() / "lumaframer.scr")) {
    EXPECT_EQ(Run("pack " + Quoted(fs::path(LF_SAMPLES_DIR) / "pictures")), 1);
    EXPECT_NE(err_.find("--player FILE"), std::string::npos) << err_;
  }
}

}  // namespace
}  // namespace lf::tools
