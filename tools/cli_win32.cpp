/*
 * Gets the running program's path and the UTF-8 arguments from the wide Windows APIs, converting
 * wide text with WideCharToMultiByte.
 */
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "tools/cli.h"

namespace lf::tools {

namespace {

std::string ToUtf8(const wchar_t* text) {
  // The first call only measures; n counts the terminating null, so 1 means empty text and 0 means
  // failure, and both give an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

std::filesystem::path SelfExecutable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the name was cut off, so the buffer doubles and the
    // call repeats.
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

Args Utf8Arguments(int argc, char** argv, int first) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide list cannot be had, or its count differs from argc, the narrow argv is used
  // instead.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return first < argc ? Args(argv + first, argv + argc) : Args();
  }
  Args out;
  for (int i = first; i < count; ++i) out.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return out;
}

}  // namespace lf::tools
