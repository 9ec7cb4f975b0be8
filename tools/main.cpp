// The `lumaframer` command: builds, inspects, extracts and renders screen savers.

#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "lf_version.h"

#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/drop.h"
#ifdef LF_WINDOWLESS
#include "tools/windowless.h"
#endif

namespace {

#ifdef LF_HAS_PLAY
// This list appears in the final usage error and has to match kCommands under the same build flag.
#define LF_COMMAND_NAMES "pack, inspect, extract, render, studio or play"
#else
#define LF_COMMAND_NAMES "pack, inspect, extract, render or studio"
#endif

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(const lf::tools::Args&);
};

// The order here is the order of the subcommands in the top-level help.
constexpr Command kCommands[] = {
    {"pack", "build a screen saver from a folder or a manifest", lf::tools::RunPack},
    {"inspect", "print and check the payload of a screen saver", lf::tools::RunInspect},
    {"extract", "write every item of a screen saver into a folder", lf::tools::RunExtract},
    {"render", "play a screen saver or one effect off screen into PNG files", lf::tools::RunRender},
    {"studio", "make a screen saver in the browser: a page to arrange photos and build", lf::tools::RunStudio},
#ifdef LF_HAS_PLAY
    {"play", "play a screen saver on the X11 display", lf::tools::RunPlay},
#endif
};

}  // namespace

int main(int argc, char** argv) {
  // It is constructed first and held to the end of main, so every message, including those of the
  // catch handlers below, passes through it.
  const lf::tools::ConsoleOutput console;
  lf::tools::Args args = lf::tools::Utf8Arguments(argc, argv, 1);
#ifdef LF_WINDOWLESS
  // lumaframer.exe: no console of its own (see tools/windowless.h).
  const lf::tools::WindowlessStart start = lf::tools::StartOfWindowless(args);
  if (start == lf::tools::WindowlessStart::kStudio) return lf::tools::RunWindowlessStudio();
  const bool may_be_a_drop = start == lf::tools::WindowlessStart::kDrop;
#else
  const bool may_be_a_drop = lf::tools::ConsoleOfItsOwn();
#endif
  // A drop is tried before command names. When the console is its own, a lone argument naming an
  // existing folder called "pack" is packed, not run as a subcommand.
  if (const auto dropped = lf::tools::DroppedPath(args, may_be_a_drop)) {
    try {
      return lf::tools::RunDrop(*dropped);
    } catch (const std::exception& e) {
      std::cerr << "lumaframer: " << e.what() << "\n";
      return lf::tools::kExitFailure;
    }
  }
  for (const auto& c : kCommands) {
    // Only the first argument selects a command. It is erased so that each Run* function sees just
    // its own arguments.
    if (args.empty() || args.front() != c.name) continue;
    args.erase(args.begin());
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      // An exception escaping a subcommand becomes a failure exit, prefixed with the command's
      // name.
      std::cerr << "lumaframer " << c.name << ": " << e.what() << "\n";
      return lf::tools::kExitFailure;
    }
  }

  // `lumaframer help` is read as --help.
  if (!args.empty() && args.front() == "help") args.front() = "--help";
  // Any other first word that is not an option names no command and is reported without building
  // the full parser.
  if (!args.empty() && !args.front().starts_with('-')) {
    lf::tools::CommandLine("", "").UsageError("no command '" + args.front() + "'");
    return lf::tools::kExitUsage;
  }
  // No command named: the command's own help, version or usage error. Each
  // subcommand parses its own arguments; they are listed here for the help.
  lf::tools::CommandLine cl("", "Builds, inspects, extracts and renders screen savers.");
  CLI::App& app = cl.app();
  app.set_version_flag("--version", "lumaframer " LF_VERSION);
  app.footer("'lumaframer COMMAND --help' describes a command.");
  // Subcommands are added only so that help lists them with their summaries.
  for (const auto& c : kCommands) app.add_subcommand(std::string(c.name), std::string(c.summary));
  if (const auto done = cl.Parse(args)) return *done;
  // Reaching here means the arguments parsed but named no command, as with no arguments at all.
  return cl.UsageError("which command? (" LF_COMMAND_NAMES ")");
}
