// The `lumaframer` command: builds, inspects, extracts and renders screen savers.

#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/cli.h"
#include "tools/commands.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(const lf::tools::Args&);
};

constexpr Command kCommands[] = {
    {"pack", "build a screen saver from a folder or a manifest", lf::tools::RunPack},
    {"inspect", "print and check the payload of a screen saver", lf::tools::RunInspect},
    {"extract", "write every item of a screen saver into a folder", lf::tools::RunExtract},
    {"render", "play a screen saver or one effect off screen into PNG files", lf::tools::RunRender},
};

void PrintUsage(std::ostream& out) {
  out << "usage: lumaframer <command> [options]\n\ncommands:\n";
  for (const auto& c : kCommands) out << "  " << c.name << std::string(10 - c.name.size(), ' ') << c.summary << "\n";
  out << "\n'lumaframer <command> --help' describes a command.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  for (const auto& c : kCommands) {
    if (c.name != name) continue;
    try {
      return c.run(lf::tools::Utf8Arguments(argc, argv, 2));
    } catch (const std::exception& e) {
      std::cerr << "lumaframer " << name << ": " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "lumaframer: unknown command '" << name << "'\n";
  PrintUsage(std::cerr);
  return 2;
}
