#pragma once
// A path as UTF-8 text for messages: never throws for names that the
// system's narrow code page cannot hold.

#include <filesystem>
#include <string>

namespace lf {

inline std::string PathText(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace lf
