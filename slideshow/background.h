#pragma once
// The background picture drawn over the gradient.

#include <cstdint>

#include "codec/picture.h"
#include "gfx/bitmap32.h"

namespace lf {

enum class BackgroundMode : int32_t { kTile = 0, kFit = 1, kCentre = 2 /* and any other value */ };

// Draws `picture` over (0, 0, width, height) of `canvas`: tiled from the
// top-left corner (mode 0), fitted keeping its aspect ratio (mode 1) or
// centred (any other mode; fitted instead when it is larger than the area).
// Geometry uses the picture's size in its file. Tiled and unscaled pictures
// are drawn by the loader (their transparency kept); scaled ones over black.
void DrawBackgroundPicture(Bitmap32& canvas, int32_t width, int32_t height, const Picture& picture,
                           int32_t mode);

// The picture drawn by the loader onto a fresh bitmap: transparent parts come
// out black, and every pixel is opaque.
Bitmap32 PictureOverBlack(const Picture& picture);

}  // namespace lf
