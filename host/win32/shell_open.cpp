/*
 * Hands an address to the shell's default action only after IsOpenableWebAddress accepts it; the
 * shell's own result is discarded.
 */
#include "host/win32/shell_open.h"

#include <shellapi.h>

#include "host/links.h"

namespace lf::win32 {

bool OpenWebAddress(HWND owner, const std::string& address, int show) {
  if (!IsOpenableWebAddress(address)) return false;
  ShellExecuteA(owner, nullptr, address.c_str(), nullptr, nullptr, show);
  return true;
}

}  // namespace lf::win32
