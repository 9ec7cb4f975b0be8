/*
 * Places a prepared picture in the frame according to a size mode and draws it. ComposeItem takes
 * the item's own mode, or the show's stretch setting when the item's mode is −1. PlaceRect turns
 * that mode into a destination rectangle. DrawPreparedPicture then either resamples the whole
 * prepared pixels into the rectangle or copies the visible part unscaled.
 */
#include "slideshow/load_image.h"

#include "gfx/resample.h"

namespace lf {

namespace {

Rect PlaceRect(const PlacementPlan& plan, int32_t mode, int32_t dw, int32_t dh, int32_t sw, int32_t sh,
               Random& random) {
  const int32_t w = plan.placed_width, h = plan.placed_height;
  // Mode 1 fills the frame, and 0 centres the planned size: with dw 800 and w 600 the left edge is
  // 100. Mode 2 centres the picture's own size, and any other mode places the planned size at a
  // random offset.
  switch (mode) {
    case 1:
      return Rect{0, 0, dw, dh};
    case 0:
      return Rect{(dw - w) / 2, (dh - h) / 2, (dw - w) / 2 + w, (dh - h) / 2 + h};
    case 2: {
      const int32_t l = (dw - sw) / 2, t = (dh - sh) / 2;
      return Rect{l, t, l + sw, t + sh};
    }
    default: {
      const int32_t x = random.Next(dw - w);
      const int32_t y = random.Next(dh - h);
      return Rect{x, y, x + w, y + h};
    }
  }
}

}  // namespace

void DrawPreparedPicture(const PreparedPicture& picture, Bitmap32& frame, Rect rect) {
  const PlacementPlan& plan = picture.plan;
  const Rect v = plan.visible;
  // When the whole placed picture is visible, the pixels are resampled into rect. Otherwise they
  // are copied without scaling, offset within rect by the top-left of the visible part.
  if (v == Rect{0, 0, plan.placed_width, plan.placed_height}) {
    ResampleLinear(frame, rect, picture.pixels, picture.pixels.bounds());
    return;
  }
  frame.CopyRect(picture.pixels, picture.pixels.bounds(), rect.left + v.left, rect.top + v.top);
}

Rect ComposeItem(Bitmap32& frame, const MediaItem& item, const PreparedPicture& picture, int32_t stretch,
                 Random& random) {
  const int32_t mode = item.item_size_mode == -1 ? stretch : item.item_size_mode;
  const Rect rect = PlaceRect(picture.plan, mode, frame.width(), frame.height(), picture.width, picture.height,
                              random);
  DrawPreparedPicture(picture, frame, rect);
  return rect;
}

}  // namespace lf
