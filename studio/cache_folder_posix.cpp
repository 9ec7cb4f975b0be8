#include <cstdlib>

#include "studio/frame_counts.h"

namespace lf::studio {

std::filesystem::path UserCacheFolder() {
  // As the XDG base directories have it: a relative XDG_CACHE_HOME is ignored.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && *cache == '/') return std::filesystem::path(cache) / "lumaframer";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return {};
  return std::filesystem::path(home) / ".cache" / "lumaframer";
}

}  // namespace lf::studio
