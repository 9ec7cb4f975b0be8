#pragma once
// Reading PNG files into bitmaps, for `lumaframer render` until the picture
// loader can be used there.

#include <cstdint>
#include <filesystem>
#include <span>

#include "gfx/bitmap32.h"

namespace lf::author {

// Throws std::runtime_error for a damaged or oversized picture.
Bitmap32 DecodePng(std::span<const uint8_t> data);
Bitmap32 ReadPng(const std::filesystem::path& file);

}  // namespace lf::author
