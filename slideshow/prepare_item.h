#pragma once
// Making one item of the image table ready to show: its stored bytes
// inflated straight from the program file into memory (no temporary file),
// decoded at no more than the size its placement needs, and prepared for
// frames of the run's size.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "codec/picture.h"
#include "payload/byte_source.h"
#include "payload/reader.h"
#include "slideshow/prepared_picture.h"

namespace lf {

struct PrepareSettings {
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t stretch = 0;  // the size mode setting, for items without their own
  // Keep whole pictures at their own size (the design without a budget).
  bool full_size = false;
  DecodeLimits limits;
};

// ".AVI", ".MPEG" or ".MPG" in any letter case: a video clip, not a picture.
bool IsVideoExtension(std::string_view ext);

// The inflated bytes of image item `index`. Throws ExtractError for an item
// that does not lie in the file, a damaged stream or a refused size, and
// SourceError when the file cannot be read.
std::vector<uint8_t> ReadImageItem(ByteSource& program, const Payload& payload, size_t index);

// Item `index` read, decoded and prepared. Throws ExtractError, SourceError
// or DecodeError (also for a video item, which is not a picture).
std::shared_ptr<const PreparedPicture> PrepareItem(ByteSource& program, const Payload& payload, size_t index,
                                                   const PrepareSettings& settings);

}  // namespace lf
