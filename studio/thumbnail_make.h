#pragma once
// One thumbnail: a picture file decoded with the project's decoders, turned
// upright, converted to sRGB, reduced to fit a square box and encoded as a
// JPEG. Large JPEGs are decoded at 1/2, 1/4 or 1/8 of their size straight
// from their coefficients, so a 24-megapixel photograph costs a fraction of
// a full decode.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/cancel.h"
#include "gfx/bitmap32.h"

namespace lf::studio {

// The upright, sRGB picture of `file`, no larger than `box` on either side.
// Throws StudioError: 404 for a file that is not a picture, 422 for one that
// cannot be decoded; Abandoned once `cancel` is cancelled.
Bitmap32 ThumbnailPicture(const std::filesystem::path& file, int32_t box, const CancelToken* cancel = nullptr);

// ThumbnailPicture as a JPEG file's bytes; transparency shows over a
// chequerboard.
std::vector<uint8_t> MakeThumbnail(const std::filesystem::path& file, int32_t box, const CancelToken* cancel = nullptr);

}  // namespace lf::studio
