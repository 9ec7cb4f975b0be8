#pragma once
// The command lines of `lumaframer` and its subcommands, parsed by CLI11:
// generated help, "--opt value" and "--opt=value", ranges checked by the
// parser, and one shape for every usage error.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/commands.h"

namespace lf::tools {

class CommandLine {
 public:
  // `command` is the subcommand's name ("pack"), or empty for `lumaframer`
  // itself; `description` heads its help.
  CommandLine(std::string_view command, const std::string& description);

  CLI::App& app() { return app_; }

  // Parses `args`. Returns the exit code when the command ends here: 0 after
  // printing the help or the version, 2 after a usage error. None: go on.
  std::optional<int> Parse(const Args& args);

  // Prints a usage error found after parsing (options that do not go
  // together, a missing one) and returns the usage exit code.
  int UsageError(const std::string& message) const;

 private:
  std::string prefix_;  // "lumaframer pack"
  CLI::App app_;
};

// Adds an option that takes a text; it must be UTF-8.
CLI::Option* AddTextOption(CLI::App& app, const std::string& name, std::optional<std::string>& text,
                           const std::string& description);

// Adds an option or a positional that names a file or a folder: the text is
// made a path by PathArg, and must be UTF-8. The vector form takes the option every time it is
// given.
CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::optional<std::filesystem::path>& path,
                           const std::string& description);
CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::vector<std::filesystem::path>& paths,
                           const std::string& description);

// Checks that `option` is a whole number from `min` to `max`; its help shows
// the range.
CLI::Option* InRange(CLI::Option* option, int64_t min, int64_t max);

// A picture or screen size "WxH", each side from 1 to the largest bitmap side
// and the area within the largest bitmap.
struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Adds "--size WxH" (or another option `name`), stored into `size`; the
// option's count() tells whether it was given.
CLI::Option* AddSizeOption(CLI::App& app, PixelSize& size, const std::string& description,
                           const std::string& name = "--size");

// Adds option `name` taking a list "WxH,WxH,...": sizes laid side by side,
// whose row must stay within the largest bitmap.
CLI::Option* AddSizeListOption(CLI::App& app, const std::string& name, std::vector<PixelSize>& sizes,
                               const std::string& description);

}  // namespace lf::tools
