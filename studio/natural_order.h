#pragma once
// The order people expect of file names: runs of digits compare as numbers
// ("IMG 2" before "IMG 10"), letters without regard to case.

#include <string_view>

namespace lf::studio {

// Whether `a` comes before `b`. Names equal but for case or leading zeros
// are ordered by their bytes, so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace lf::studio
