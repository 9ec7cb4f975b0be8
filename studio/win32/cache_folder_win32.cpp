#include <windows.h>

#include <shlobj.h>

#include "studio/frame_counts.h"

namespace lf::studio {

// The user's local application data folder with Lumaframer\Cache appended, or an empty path when
// the system names none; nothing is created here.
std::filesystem::path UserCacheFolder() {
  PWSTR local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) || local == nullptr) return {};
  std::filesystem::path folder = std::filesystem::path(local) / L"Lumaframer" / L"Cache";
  CoTaskMemFree(local);
  return folder;
}

}  // namespace lf::studio
