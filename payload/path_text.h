#pragma once
// Paths and UTF-8 text, both ways: for messages, and for names given as
// text (arguments, manifests). Neither throws for names that the system's
// narrow code page cannot hold.

#include <filesystem>
#include <string>

namespace lf {

inline std::string PathText(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// A UTF-8 text as a path (wide on Windows).
inline std::filesystem::path PathFromText(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace lf
