#pragma once
// What a PNG file's header chunks say about its size and colours, as libpng
// reports them (it checks each chunk and ignores a damaged one).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "author/colour_convert.h"

namespace lf::author {

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<std::vector<uint8_t>> icc;  // iCCP, inflated
  bool srgb = false;                        // an sRGB chunk
  std::optional<double> gamma;              // gAMA: the exponent the values were stored with (1/2.2: 0.45455)
  std::optional<Chromaticities> chromaticities;  // cHRM
};

// Nothing for a file libpng cannot read up to its pixels.
std::optional<PngHeader> ReadPngHeader(std::span<const uint8_t> png);

}  // namespace lf::author
