#pragma once
// The Effect string: one single-byte character per selected effect, its code
// being the effect number (1 to the number of effects), in ascending order.

#include <string>
#include <string_view>
#include <vector>

namespace lf {

// Checked items of the effect list (item i is effect i + 1) to the string.
std::string EncodeEffectString(const std::vector<bool>& checked);

// The string to the checks of a list of `count` items; order and repeats do
// not matter. A character with code 0 or above `count` names no item and
// throws SettingsError.
std::vector<bool> DecodeEffectString(std::string_view effect, size_t count);

}  // namespace lf
