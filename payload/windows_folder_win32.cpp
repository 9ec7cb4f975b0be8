/*
 * Asks Windows for its folder, growing the buffer until the answer fits, then trims trailing
 * separators.
 */
#include <windows.h>

#include <string>

#include "payload/windows_folder.h"

namespace lf {

std::filesystem::path SystemWindowsFolder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const UINT n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    // When the buffer is too small, the call returns the size it needs including the terminator,
    // and the loop retries with that size.
    buffer.assign(n + 1, L'\0');  // too small: n is the size needed
  }
  while (buffer.size() > 3 && (buffer.back() == L'\\' || buffer.back() == L'/')) buffer.pop_back();
  return std::filesystem::path(buffer);
}

}  // namespace lf
