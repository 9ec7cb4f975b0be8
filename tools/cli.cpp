#include "tools/cli.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lf::tools {

std::filesystem::path PathArg(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace lf::tools
