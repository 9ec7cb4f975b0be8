#pragma once
// The command line of `lumaframer play`, parsed without touching a display.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/play_setup.h"
#include "tools/commands.h"

namespace lf::tools {

struct PlayRequest {
  std::filesystem::path saver;
  PlayMode mode = PlayMode::kStandAlone;
  uint32_t window_id = 0;
  std::optional<int64_t> delay;  // accepted for the daemons; changes nothing
  bool report_frame_rate = false;
  bool shared_memory = true;
  int32_t frame_delay = 9;
  uint32_t stop_after_s = 0;  // 0: the run ends as runs end
  uint32_t report_every = 0;  // --report-transitions; 0: no reports
  bool print_settings = false;
  std::vector<std::string> changes;  // --set NAME=VALUE, in order
};

// The request, or the exit code when the command ends here (help, usage
// errors: printed already).
std::variant<PlayRequest, int> ParsePlayCommandLine(const Args& args);

}  // namespace lf::tools
