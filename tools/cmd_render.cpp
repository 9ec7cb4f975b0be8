#include <iostream>

#include "tools/commands.h"

namespace lf::tools {

int RunRender(const Args&) {
  std::cerr << "lumaframer render: not available yet\n";
  return 1;
}

}  // namespace lf::tools
