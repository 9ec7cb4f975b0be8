#include <iostream>

#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/inspect.h"

namespace lf::tools {

namespace {

constexpr const char* kUsage =
    "usage: lumaframer inspect FILE\n"
    "\n"
    "Prints the header, the strings and the tables of a screen saver and checks\n"
    "every section and item, inflating each stored stream. Exits with 0 when the\n"
    "player can use all of it, 1 when something is damaged.\n";

}  // namespace

int RunInspect(const Args& args) {
  ParsedArgs a;
  try {
    a = ParseArgs(args, {});
    if (!a.help && a.positional.size() != 1) throw UsageError("give one FILE");
  } catch (const UsageError& e) {
    std::cerr << "lumaframer inspect: " << e.what() << "\n\n" << kUsage;
    return kExitUsage;
  }
  if (a.help) {
    std::cout << kUsage;
    return kExitOk;
  }
  const auto file = PathArg(a.positional[0]);
  const InspectResult r = InspectSaver(file, std::cout);
  if (r.ok()) return kExitOk;
  std::cerr << "lumaframer inspect: " << PathText(file) << ": "
            << (r.readable ? std::to_string(r.problems) + (r.problems == 1 ? " problem" : " problems")
                           : std::string("no readable payload"))
            << "\n";
  return kExitFailure;
}

}  // namespace lf::tools
