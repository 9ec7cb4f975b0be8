#pragma once
// Two generated pictures that tell apart at a glance and show which way a
// piece moves: the stand-ins `lumaframer render` uses when no pictures are
// given.

#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf::author {

// Cool colours: a vertical blue-to-teal gradient under a white grid.
Bitmap32 GeneratedOldPicture(int32_t width, int32_t height);
// Warm colours: a horizontal red-to-yellow gradient, a checkerboard and a
// white diagonal.
Bitmap32 GeneratedNewPicture(int32_t width, int32_t height);

}  // namespace lf::author
