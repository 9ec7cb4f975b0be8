#include <iostream>

#include "tools/commands.h"

namespace lf::tools {

int RunInspect(const Args&) {
  std::cerr << "lumaframer inspect: not available yet\n";
  return 1;
}

}  // namespace lf::tools
