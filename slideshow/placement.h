#pragma once
// Where a picture goes on the frame: the fitted rectangle and the size modes.

#include <cstdint>

#include "base/random.h"
#include "gfx/rect.h"

namespace lf {

// The size modes of the setting `Stretch` and of an item's own size mode.
enum class SizeMode : int32_t {
  kFit = 0,         // resize to fit, keeping the aspect ratio
  kStretch = 1,     // stretch to fill the frame
  kCentre = 2,      // unchanged size, centred
  kRandomSpot = 3,  // unchanged size at a random position (also any other value)
};

// An item's size mode: its own unless it is -1, then the setting.
inline int32_t EffectiveSizeMode(int32_t item_mode, int32_t setting) {
  return item_mode == -1 ? setting : item_mode;
}

// The largest rectangle with the picture's aspect ratio that fits, centred,
// in the area. Any size that is zero (or negative) gives the whole area.
Rect FitRect(int32_t area_width, int32_t area_height, int32_t picture_width, int32_t picture_height);

// The rectangle of PlacePicture before mode 3 (or an unknown mode) moves it
// to a random position: its size is the placement's size in every mode, so
// it is known before any position is drawn.
Rect UnspottedPlacement(int32_t size_mode, int32_t frame_width, int32_t frame_height,
                        int32_t picture_width, int32_t picture_height);

// The rectangle of the frame that a picture of picture_width × picture_height
// covers under `size_mode`. Mode 3 and unknown modes draw the position from
// `random` (x first, then y) and send the rectangle before and after to the
// trace hook. An empty picture gives an empty rectangle.
Rect PlacePicture(int32_t size_mode, int32_t frame_width, int32_t frame_height,
                  int32_t picture_width, int32_t picture_height, Random& random);

}  // namespace lf
