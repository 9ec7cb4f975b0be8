#pragma once
// Making one item of the image table ready to show: its stored bytes
// inflated straight from the program file into memory (no temporary file),
// decoded at no more than the size its placement needs, and prepared for
// frames of the run's size, with its mask.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/cancel.h"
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
  // When cancelled, the preparation is abandoned: it ends with Abandoned at
  // its next check point (between pieces of inflation, rows of decoding and
  // bands of scaling) and leaves nothing behind.
  const CancelToken* cancel = nullptr;
};

// The inflated bytes of the stored item at `where`. Throws ExtractError for
// an item that does not lie in the file, a damaged stream or a refused size,
// and SourceError when the file cannot be read; Abandoned when `cancel` is.
std::vector<uint8_t> ReadStoredItem(ByteSource& program, const ItemLocation& where,
                                    const CancelToken* cancel = nullptr);

// Mask `mask_index` of the payload, read and decoded in memory. Any failure
// gives an empty mask, which hides the picture; an abandon is no failure and
// passes as Abandoned.
Bitmap32 ReadMask(ByteSource& program, const Payload& payload, int32_t mask_index, const DecodeLimits& limits,
                  const CancelToken* cancel = nullptr);

// Item `index` read, decoded and prepared, with its mask. Throws
// ExtractError, SourceError or DecodeError (also for a video item, which is
// not a picture), or Abandoned when settings.cancel is cancelled.
std::shared_ptr<const PreparedPicture> PrepareItem(ByteSource& program, const Payload& payload, size_t index,
                                                   const PrepareSettings& settings);

}  // namespace lf
