#pragma once
// The background picture drawn over the gradient.

#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf {

enum class BackgroundMode : int32_t { kTile = 0, kFit = 1, kCentre = 2 /* and any other value */ };

// Draws `picture` over (0, 0, width, height) of `canvas`: tiled from the
// top-left corner (mode 0), fitted keeping its aspect ratio (mode 1) or
// centred (any other mode; fitted instead when it is larger than the area).
// Tiled and unscaled pictures keep their transparency; scaled ones are drawn
// over black.
void DrawBackgroundPicture(Bitmap32& canvas, int32_t width, int32_t height, const Bitmap32& picture,
                           int32_t mode);

}  // namespace lf
