/*
 * Turns UTF-8 argument text into paths through PathFromText and asks the C runtime whether a stdio
 * stream's descriptor is a terminal.
 */
#include "tools/cli.h"

#include "payload/path_text.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lf::tools {

std::filesystem::path PathArg(const std::string& utf8) { return PathFromText(utf8); }

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace lf::tools
