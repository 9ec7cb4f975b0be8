#pragma once
// A JPEG's metadata made true again once its pixels were turned upright or
// reduced: its EXIF block and XMP packet say orientation 1 and the picture's
// new size, and the EXIF thumbnail of a turned picture, which would still
// show it as it was, is dropped.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "author/reduce.h"

namespace lf::author {

// `jpeg` holds pixels of `size`, upright; `turned` says they were turned.
// Values that are absent or not stored as plain numbers are left alone.
void MatchMetadata(std::vector<uint8_t>& jpeg, BoxSize size, bool turned);

// One XMP property (as "prefix:Name") and the number it is to hold.
struct XmpNumber {
  std::string_view name;
  uint32_t value;
};

// `packet` with each property's value replaced, wherever it is written as
// an attribute (name="6") or an element (<name>6</name>) holding a number.
std::string WithXmpNumbers(std::string packet, std::span<const XmpNumber> numbers);

}  // namespace lf::author
