#pragma once
// Command-line helpers shared by the subcommands.

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/commands.h"

namespace lf::tools {

// A malformed command line: the subcommand prints it with its usage and exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>, std::less<>> values;  // by long name, "--output"
  bool help = false;

  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  // The last value given for `name`, or `fallback`.
  std::string Last(std::string_view name, std::string fallback = {}) const;
};

struct OptionSpec {
  std::string_view name;   // "--output"
  std::string_view alias;  // "-o" or empty
  bool takes_value;
};

// Parses "--name value", "--name=value", short aliases, "--help"/"-h" and
// "--" (everything after it is positional). Throws UsageError.
ParsedArgs ParseArgs(const Args& args, std::initializer_list<OptionSpec> options);

// A UTF-8 argument as a path (wide on Windows).
// The whole decimal number `text` given to `option`, from `min` to `max`;
// anything else raises std::invalid_argument naming the option and the range.
int64_t ParseWholeNumber(const std::string& text, const std::string& option, int64_t min, int64_t max);

std::filesystem::path PathArg(const std::string& utf8);

// Whether `stream` is a terminal (progress is only drawn on one).
bool IsTerminal(std::FILE* stream);

// The running program's own file.
std::filesystem::path SelfExecutable();

// The arguments from `first` on, as UTF-8 (on Windows from the wide command line).
Args Utf8Arguments(int argc, char** argv, int first);

}  // namespace lf::tools
