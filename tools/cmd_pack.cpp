#include <iostream>

#include "tools/commands.h"

namespace lf::tools {

int RunPack(const Args&) {
  std::cerr << "lumaframer pack: not available yet\n";
  return 1;
}

}  // namespace lf::tools
