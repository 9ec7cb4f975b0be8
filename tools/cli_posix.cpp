/*
 * Finds the running program through the /proc/self/exe link, giving an empty path when the link
 * cannot be read, and passes the narrow arguments through unchanged.
 */
#include <system_error>

#include "tools/cli.h"

namespace lf::tools {

std::filesystem::path SelfExecutable() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

Args Utf8Arguments(int argc, char** argv, int first) {
  return first < argc ? Args(argv + first, argv + argc) : Args();
}

}  // namespace lf::tools
