#pragma once
// Reducing a picture to fit a box, by area averaging: each new pixel is the
// mean of the source area it covers (partly covered pixels by their share),
// so fine detail turns to its average instead of aliasing.

#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf::author {

struct BoxSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The largest size of the same aspect as `width` × `height` within `box`
// (each side at least 1); the size itself when it fits already.
BoxSize FitWithin(int32_t width, int32_t height, BoxSize box);

bool Fits(int32_t width, int32_t height, BoxSize box);

// `src` averaged down to `width` × `height` (no larger than `src` on either
// side). With `weigh_by_alpha`, colours are weighed by their alpha (straight
// alpha), so transparent pixels lend the result no colour; otherwise the
// result is opaque.
Bitmap32 ReduceByArea(const Bitmap32& src, int32_t width, int32_t height, bool weigh_by_alpha);

}  // namespace lf::author
