#include <system_error>

#include "payload/windows_folder.h"

namespace lf {

std::filesystem::path SystemWindowsFolder() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  // No trailing separator, like the Windows answer.
  return folder.has_filename() ? folder : folder.parent_path();
}

}  // namespace lf
