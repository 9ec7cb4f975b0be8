#include <iostream>

#include "tools/commands.h"

namespace lf::tools {

int RunExtract(const Args&) {
  std::cerr << "lumaframer extract: not available yet\n";
  return 1;
}

}  // namespace lf::tools
