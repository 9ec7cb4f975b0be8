#pragma once
// Command-line helpers shared by the subcommands.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/commands.h"

namespace lf::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A UTF-8 argument as a path (wide on Windows): every path the command is
// given goes through here.
std::filesystem::path PathArg(const std::string& utf8);

// Whether `stream` is a terminal (progress is only drawn on one).
bool IsTerminal(std::FILE* stream);

// The running program's own file.
std::filesystem::path SelfExecutable();

// The arguments from `first` on, as UTF-8 (on Windows from the wide command line).
Args Utf8Arguments(int argc, char** argv, int first);

}  // namespace lf::tools
