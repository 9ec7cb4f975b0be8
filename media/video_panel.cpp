/*
 * Computes the panel from the clip's width and height and from one fitted rectangle, drawing
 * random offsets only for size modes other than 0, 1 and 2.
 */
#include "media/video_panel.h"

#include "slideshow/placement.h"

namespace lf {

namespace {

Rect AtSize(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Turns a width and height into the right and bottom edges that Rect holds.
  return Rect{left, top, left + width, top + height};
}

}  // namespace

Rect PlaceVideoPanel(int32_t size_mode, const Rect& clip, int32_t screen_width, int32_t screen_height,
                     Random& random) {
  const int32_t sw = screen_width, sh = screen_height;
  const int32_t w = clip.right - clip.left, h = clip.bottom - clip.top;
  const bool fits = sw >= w && sh >= h;
  // The fitted panel: FitRect of the clip one pixel larger, itself one pixel
  // larger each way.
  const Rect f = FitRect(sw, sh, w + 1, h + 1);
  const int32_t fitted_width = f.right - f.left + 1, fitted_height = f.bottom - f.top + 1;

  if (size_mode == 1) return AtSize(0, 0, sw, sh);
  if (size_mode == 0 || (size_mode == 2 && !fits)) return AtSize(f.left, f.top, fitted_width, fitted_height);
  if (size_mode == 2) {
    // Example: a clip just opened as 0, 0, 320, 240 on a 640 x 480 screen gives 321 x 241, centred
    // at 320 - 160 = 160, 240 - 120 = 120.
    const int32_t width = clip.right + 1, height = clip.bottom + 1;
    return AtSize(sw / 2 - width / 2, sh / 2 - height / 2, width, height);
  }
  if (fits) {
    const int32_t width = clip.right + 1, height = clip.bottom + 1;
    // Top is drawn before left here, and the order is reversed below, so the random numbers are
    // used in the order the header gives.
    const int32_t top = random.Next(sh - height);
    const int32_t left = random.Next(sw - width);
    return AtSize(left, top, width, height);
  }
  const int32_t left = random.Next(sw - fitted_width);
  const int32_t top = random.Next(sh - fitted_height);
  return AtSize(left, top, fitted_width, fitted_height);
}

}  // namespace lf
