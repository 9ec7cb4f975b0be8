/*
 * Makes a title fit to list by dropping control characters, double quotes and backslashes, with a
 * fixed name when nothing remains.
 */
#include "studio/install.h"

namespace lf::studio {

std::string ListedTitle(const std::string& title) {
  std::string out;
  for (const char c : title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') continue;
    out += c;
  }
  return out.empty() ? "Lumaframer" : out;
}

}  // namespace lf::studio
