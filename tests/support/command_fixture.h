#pragma once
// Runs the built `lumaframer` command through the system's shell, as a user
// would, with its output and errors caught in files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "payload/path_text.h"
#include "support/test_files.h"

namespace lf::tools::test_support {

class Command : public ::testing::Test {
 protected:
  // Runs the command with `args` (UTF-8), in `cwd` when given; its output
  // lands in out_ and err_.
  int Run(const std::string& args, const std::filesystem::path& command = LF_LUMAFRAMER_EXE,
          const std::filesystem::path& cwd = {}) {
    // Built up piece by piece: GCC 12 misreports one long chain of + here.
    std::string line;
    if (!cwd.empty()) {
#ifdef _WIN32
      line += "cd /d ";
#else
      line += "cd ";
#endif
      line += Quoted(cwd);
      line += " && ";
    }
    // Absolute with its drive: after `cd /d` to another drive, a path from
    // the root would name that drive's folder.
    line += Quoted(std::filesystem::absolute(command));
    line += ' ';
    line += args;
    line += " >";
    line += Quoted(dir_ / "out.txt");
    line += " 2>";
    line += Quoted(dir_ / "err.txt");
#ifdef _WIN32
    // cmd.exe drops the outermost pair of quotes of a line that starts with
    // one; the wide call keeps names outside the ANSI code page.
    line = "\"" + line + "\"";
    const int rc = _wsystem(PathFromText(line).wstring().c_str());
#else
    const int rc = std::system(line.c_str());
#endif
    out_ = Slurp(dir_ / "out.txt");
    err_ = Slurp(dir_ / "err.txt");
#ifdef _WIN32
    return rc;
#else
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
  }
  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Quoted(std::filesystem::path p) {
    p.make_preferred();  // cmd.exe takes a leading '/' for a switch
    std::string q = "\"";
    q += PathText(p);
    q += '"';
    return q;
  }

  lf::test::ScratchDir dir_;
  std::string out_, err_;
};

}  // namespace lf::tools::test_support
