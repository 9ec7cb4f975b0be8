#pragma once
// A decoded picture made ready for its placement on frames of one size.
//
// The whole run composes frames of one size, and an item's size mode does
// not change during a run, so the size of an item's placement rectangle is
// known as soon as the picture's own size is (only its position may be
// random). A prepared picture therefore holds just the pixels that can
// appear on a frame: scaled to the rectangle's size when the size mode
// scales, and cut to the part inside the frame when an unscaled picture is
// larger than the frame. No entry of the image cache is larger than a frame.

#include <cstdint>

#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

// What a placement needs to know before the picture's position is drawn.
struct PlacementPlan {
  int32_t placed_width = 0;  // the placement rectangle's size
  int32_t placed_height = 0;
  // The part of the rectangle that can fall inside the frame, in the
  // rectangle's own coordinates (all of it unless an unscaled picture is
  // larger than the frame).
  Rect visible;
  // Whether the picture is drawn at another size than its own.
  bool scaled = false;

  friend bool operator==(const PlacementPlan&, const PlacementPlan&) = default;
};

// The plan for a picture of `picture_width` × `picture_height` (its size in
// its file) under `size_mode` on a `frame_width` × `frame_height` frame.
PlacementPlan PlanPlacement(int32_t size_mode, int32_t frame_width, int32_t frame_height,
                            int32_t picture_width, int32_t picture_height);

struct PreparedPicture {
  // The picture's size in its file: placement is computed from it.
  int32_t width = 0;
  int32_t height = 0;
  PlacementPlan plan;
  // Opaque pixels of plan.visible: a bitmap of the visible part's size.
  Bitmap32 pixels;

  int64_t bytes() const {
    return static_cast<int64_t>(pixels.width()) * pixels.height() * static_cast<int64_t>(sizeof(Color32));
  }
};

// The decode size hint for a picture under `size_mode`: the frame's size
// when the mode may scale the picture down, none (0 × 0) when it keeps the
// picture's own pixels.
void SetDecodeHint(DecodeOptions& options, int32_t size_mode, int32_t frame_width, int32_t frame_height);

// `picture` drawn over black (its transparency is not kept), scaled and cut
// as the plan of `size_mode` on a frame of the given size says.
PreparedPicture PreparePicture(Picture picture, int32_t size_mode, int32_t frame_width,
                               int32_t frame_height);

// The design the bounded cache replaces: the whole picture at its own size,
// scaled at every showing. For measurements and comparisons only.
PreparedPicture FullSizePicture(Picture picture);

}  // namespace lf
