#pragma once
// Writing a picture as a Windows bitmap file, the format the desktop takes
// for its wallpaper everywhere.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf {

// The bytes of a 24-bit bottom-up BMP of `picture` (alpha is dropped).
// Throws std::length_error for a picture too large for the format.
std::vector<uint8_t> EncodeBmp24(const Bitmap32& picture);
// The same file written into `file` row by row, so that a large picture is
// never held twice; throws std::filesystem::filesystem_error when writing fails.
void WriteBmp24File(const Bitmap32& picture, const std::filesystem::path& file);

}  // namespace lf
