#pragma once
// The caption of a picture item.

#include <cstdint>
#include <vector>

#include "payload/records.h"
#include "slideshow/caption.h"

namespace lf {

// The caption fields of an item.
Caption CaptionOf(const MediaItem& item);

// The caption of item `caption_index` (none when it is negative or outside
// the table, or when its text is empty).
void DrawItemCaption(Bitmap32& frame, const std::vector<MediaItem>& items, int32_t caption_index,
                     TextExtent screen, CaptionTextEngine& text);

}  // namespace lf
