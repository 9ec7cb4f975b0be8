/*
 * Reads the mode letter from the first argument and the preview's parent handle from the second.
 */
#include "host/mode.h"

#include <charconv>

namespace lf {

char ModeLetter(const std::vector<std::string>& args) {
  if (args.empty() || args[0].size() < 2) return 0;
  const char c = args[0][1];
  // Only ASCII lowercase is raised, so "/p" gives 'P' and other characters pass unchanged.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

SaverMode ModeForLetter(char letter) {
  switch (letter) {
    case 'P': return SaverMode::kPreview;
    case 'S': return SaverMode::kSaver;
    case 'A': return SaverMode::kPasswordChange;
    default: return SaverMode::kConfiguration;
  }
}

std::optional<int32_t> ParseWindowHandle(std::string_view text) {
  int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars rejects a leading '+', so one is skipped here: "+123" gives 123, but "++1"
  // fails.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (text.empty() || ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<int32_t> PreviewParent(const std::vector<std::string>& args) {
  if (args.size() < 2) return std::nullopt;
  const auto handle = ParseWindowHandle(args[1]);
  // Handles 0 and -1 are refused along with text that does not parse.
  if (!handle || *handle == 0 || *handle == -1) return std::nullopt;
  return handle;
}

}  // namespace lf
