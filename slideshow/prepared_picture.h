#pragma once
// A decoded picture made ready for its placement on frames of one size.
//
// The whole run composes frames of one size, and an item's size mode does
// not change during a run, so the size of an item's placement rectangle is
// known as soon as the picture's own size is (only its position may be
// random). A prepared picture therefore holds just the pixels that can
// appear on a frame: scaled to the rectangle's size, and cut to the part
// inside the frame when an unscaled picture is larger than the frame. Its
// mask, when it has one, is laid over those pixels the same way. No entry of
// the image cache is larger than a frame (twice, with a mask).

#include <cstdint>
#include <optional>

#include "base/cancel.h"
#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "gfx/rect.h"
#include "slideshow/compose_item.h"

namespace lf {

struct PreparedPicture {
  // Its size in its file (placement is computed from it), its pixels and
  // the part of the placement rectangle that they cover.
  CachedPicture picture;
  // The item's mask over exactly picture.pixels; an empty one (a mask that
  // could not be loaded) hides the picture. None for an item without mask.
  std::optional<Bitmap32> mask;

  int64_t bytes() const;
};

// The decode size hint for a picture under `size_mode`: the frame's size
// when the mode may scale the picture down, none (0 × 0) when it keeps the
// picture's own pixels.
void SetDecodeHint(DecodeOptions& options, int32_t size_mode, int32_t frame_width, int32_t frame_height);

// The part of a picture's placement rectangle (in the rectangle's own
// coordinates) that can fall inside a frame: all of it unless an unscaled
// picture is larger than the frame.
Rect VisiblePart(int32_t size_mode, int32_t frame_width, int32_t frame_height, int32_t picture_width,
                 int32_t picture_height);

// `picture` stretched over its placement rectangle under `size_mode` and cut
// to the part that a frame of the given size can show. A cancelled `cancel`
// ends it with Abandoned between bands of rows (the same below).
CachedPicture FitToPlacement(const CachedPicture& picture, int32_t size_mode, int32_t frame_width,
                             int32_t frame_height, const CancelToken* cancel = nullptr);

// A mask as BlendPicture takes it for `fitted`, a picture that FitToPlacement
// made: its blue channel seen over black, stretched over the whole placement
// rectangle and cut to the same part. An empty mask stays empty.
Bitmap32 FitMaskToPlacement(const Bitmap32& mask, const CachedPicture& fitted, int32_t size_mode,
                            int32_t frame_width, int32_t frame_height, const CancelToken* cancel = nullptr);

}  // namespace lf
