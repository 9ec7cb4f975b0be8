#pragma once
// The colour profile a picture file carries, read through the libraries
// that decode its format: libjpeg (APP2 chunks), libpng (iCCP, or the gAMA
// and cHRM chunks of a file without one) and libtiff (the ICC tag).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/picture.h"

namespace lf::author {

// The profile's bytes; nothing for a file without one, a format that has no
// place for one, or a profile stored damaged (chunks missing, not
// inflating), which viewers ignore too.
std::optional<std::vector<uint8_t>> EmbeddedIccProfile(std::span<const uint8_t> file, PictureFormat format);

// The profile the picture's colours are in: the embedded one; for a PNG
// without one and without an sRGB chunk, the one its gAMA and cHRM chunks
// describe (a gamma within 5 % of 1/2.2 counting as sRGB's curve, as
// libpng counts it); nothing for a picture that says nothing.
std::optional<std::vector<uint8_t>> PictureColourProfile(std::span<const uint8_t> file, PictureFormat format);

// Whether a JPEG segment (its marker at `segment[0]`) is a chunk of an ICC profile.
bool IsIccChunk(std::span<const uint8_t> segment);

}  // namespace lf::author
