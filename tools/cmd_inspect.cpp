/*
 * Runs the inspect subcommand: InspectSaver prints its report of FILE to standard output, and the
 * exit status is 0 only when that result is ok.
 */
#include <iostream>

#include "author/inspect.h"
#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"

namespace lf::tools {

using namespace lf::author;

int RunInspect(const Args& args) {
  CommandLine cl("inspect",
                 "Prints the header, the strings and the tables of a screen saver and checks\n"
                 "every section and item, inflating each stored stream. Exits with 0 when the\n"
                 "player can use all of it, 1 when something is damaged.");
  std::optional<std::filesystem::path> file;
  AddPathOption(cl.app(), "FILE", file, "the screen saver")->required()->type_name("");
  if (const auto done = cl.Parse(args)) return *done;

  const InspectResult r = InspectSaver(*file, std::cout);
  if (r.ok()) return kExitOk;
  // When the payload could be read, the error line gives the problem count, as in "1 problem" or
  // "3 problems"; otherwise it says no payload was readable.
  std::cerr << "lumaframer inspect: " << PathText(*file) << ": "
            << (r.readable ? std::to_string(r.problems) + (r.problems == 1 ? " problem" : " problems")
                           : std::string("no readable payload"))
            << "\n";
  return kExitFailure;
}

}  // namespace lf::tools
