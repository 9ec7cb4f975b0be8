#pragma once
// Opening a web address through the shell. Every address the player opens
// passes here, and only http and https addresses with a host are handed on.

#include <windows.h>

#include <string>

namespace lf::win32 {

// Opens `address` with the shell's default action (no verb, parameters or
// folder). Returns false, opening nothing, for an address that is not an
// openable web address; errors of the shell are ignored.
bool OpenWebAddress(HWND owner, const std::string& address, int show);

}  // namespace lf::win32
