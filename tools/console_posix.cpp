#include "tools/console.h"

namespace lf::tools {

// Terminals take UTF-8 as it is.
struct ConsoleOutput::Streams {};

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

}  // namespace lf::tools
