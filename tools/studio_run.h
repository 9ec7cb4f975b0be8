#pragma once
// Running the studio for the command: from a console (`lumaframer studio`)
// or, on Windows, from a double-click with no console at all.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace lf::tools {

struct StudioStart {
  std::filesystem::path source;  // a folder or a manifest
  int port = 0;                  // 0: a free one
  bool open_browser = true;
};

// Tells the person who started the studio something; `error` for a failure.
using StudioSay = std::function<void(const std::string& text, bool error)>;

// Opens the project, serves the page until the studio ends (Quit, Ctrl+C,
// two minutes without a page) and returns the exit code.
int RunStudioServer(const StudioStart& start, const StudioSay& say);

// Counts Ctrl+C (and the console's closing) from now on, instead of ending
// the program at once.
const std::atomic<int>& CountInterrupts();

}  // namespace lf::tools
