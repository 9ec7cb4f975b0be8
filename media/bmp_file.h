#pragma once
// Writing a picture as a Windows bitmap file, the format the desktop takes
// for its wallpaper everywhere.

#include <cstdint>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf {

// The bytes of a 24-bit bottom-up BMP of `picture` (alpha is dropped).
std::vector<uint8_t> EncodeBmp24(const Bitmap32& picture);

}  // namespace lf
