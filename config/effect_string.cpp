/*
 * Converts between the effect list's check states and the Effect string; item i maps to character
 * code i + 1, so checks on items 0 and 2 give codes 1 and 3.
 */
#include "config/effect_string.h"

#include "config/settings.h"

namespace lf {

std::string EncodeEffectString(const std::vector<bool>& checked) {
  std::string out;
  for (size_t i = 0; i < checked.size(); ++i) {
    if (checked[i]) out += static_cast<char>(static_cast<unsigned char>(i + 1));
  }
  return out;
}

std::vector<bool> DecodeEffectString(std::string_view effect, size_t count) {
  std::vector<bool> checked(count, false);
  for (const char ch : effect) {
    // The unsigned cast lets codes 128 to 255 compare against count instead of going negative.
    const auto code = static_cast<unsigned char>(ch);
    if (code == 0 || code > count) {
      throw SettingsError("the Effect string names effect " + std::to_string(code) + ", which does not exist");
    }
    checked[code - 1] = true;
  }
  return checked;
}

}  // namespace lf
