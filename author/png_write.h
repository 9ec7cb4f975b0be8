#pragma once
// Writing pictures as PNG files (8-bit RGB; the alpha bytes are dropped, as
// on the screen, unless straight alpha is asked for).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf::author {

std::vector<uint8_t> EncodePng(const Bitmap32& picture, bool with_alpha = false);
// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::filesystem::path& file, const Bitmap32& picture);

}  // namespace lf::author
