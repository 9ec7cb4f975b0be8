#pragma once
// Reading an item's mask out of the payload.

#include <filesystem>

#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"

namespace lf {

// The temporary file name of a mask by its format: 0 BMP, 1 PNG, anything
// else GIF.
const char* MaskFileName(uint8_t mask_format);

// A decoded mask picture as the blend takes it. A BMP keeps its pixels as
// they are (a 32-bit one its fourth byte as alpha, others alpha 255); PNG and
// GIF masks are drawn over black and made opaque, so their transparent parts
// hide the picture.
Bitmap32 MaskFromPicture(const Picture& picture, uint8_t mask_format);

// Extracts mask `mask_index` of the payload in `saver` into `temp`, decodes
// it and deletes the file again. Any failure (an index outside the table, a
// damaged stream, a file the loader cannot read) gives an empty mask, which
// hides the picture.
Bitmap32 LoadMask(const std::filesystem::path& saver, const Payload& payload, int32_t mask_index,
                  const TempFolder& temp);

}  // namespace lf
