/*
 * Returns the override set by OverrideWindowsFolder when it is not empty, or else the system's
 * answer; one mutex guards the override for concurrent callers.
 */
#include "payload/windows_folder.h"

#include <mutex>

namespace lf {

namespace {
std::mutex g_mutex;
std::filesystem::path g_override;
}  // namespace

std::filesystem::path WindowsFolder() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  return SystemWindowsFolder();
}

void OverrideWindowsFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(g_mutex);
  g_override = folder;
}

}  // namespace lf
