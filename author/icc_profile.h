#pragma once
// Finding the ICC colour profile a picture file carries: JPEG APP2
// "ICC_PROFILE" chunks (joined in their sequence), PNG iCCP, TIFF tag 34675.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/picture.h"

namespace lf::author {

// The profile's bytes; nothing for a file without one, a format that has no
// place for one, or a profile stored damaged (chunks missing, not inflating),
// which viewers ignore too.
std::optional<std::vector<uint8_t>> EmbeddedIccProfile(std::span<const uint8_t> file, PictureFormat format);

// Whether a JPEG segment (its marker at `segment[0]`) is a chunk of an ICC profile.
bool IsIccChunk(std::span<const uint8_t> segment);

}  // namespace lf::author
