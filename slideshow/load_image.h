#pragma once
// LoadImage's drawing: one prepared picture composed onto a frame that
// already holds the background.

#include <cstdint>

#include "gfx/bitmap32.h"
#include "gfx/rect.h"
#include "payload/records.h"
#include "platform/random.h"
#include "slideshow/prepared_picture.h"

namespace lf {

// Draws `picture` into its placement rectangle `rect` of `frame` (the
// rectangle of the whole picture, which may reach beyond the frame).
void DrawPreparedPicture(const PreparedPicture& picture, Bitmap32& frame, Rect rect);

// Places item `item`'s picture on the frame by its size mode (its own, or
// `stretch`), drawing the random position of size mode 3 from `random`, and
// draws it. Returns the placement rectangle.
Rect ComposeItem(Bitmap32& frame, const MediaItem& item, const PreparedPicture& picture, int32_t stretch,
                 Random& random);

}  // namespace lf
