#include <iostream>

#include "tools/cli.h"
#include "tools/drop.h"

namespace lf::tools {

// Only Windows starts the command by a drop.
bool ConsoleOfItsOwn() { return false; }

int RunDrop(const std::filesystem::path& source) {
  const DropOutcome outcome = PackDropped(source, SelfExecutable());
  (outcome.ok ? std::cout : std::cerr) << outcome.text << "\n";
  return outcome.ok ? kExitOk : kExitFailure;
}

}  // namespace lf::tools
