#include "slideshow/background.h"

#include <exception>
#include <string>

#include "gfx/blend.h"
#include "platform/trace.h"
#include "slideshow/picture_blend.h"
#include "slideshow/placement.h"

namespace lf {
namespace {

void DrawScaled(Bitmap32& canvas, int32_t w, int32_t h, const Bitmap32& picture, Rect r) {
  if (w <= 0 || h <= 0 || r.empty()) return;
  try {
    Bitmap32 flat = picture;
    FlattenOverBlack(flat);
    // The composition sees only the area, not the rest of the canvas.
    const Rect area = Intersect(r, Rect{0, 0, w, h});
    if (area == r) {
      BlendPicture(flat, canvas, r, nullptr);
    } else {
      Bitmap32 b(w, h);
      b.CopyRect(canvas, b.bounds(), 0, 0);
      BlendPicture(flat, b, r, nullptr);
      canvas.CopyRect(b, b.bounds(), 0, 0);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

void DrawBackgroundPicture(Bitmap32& canvas, int32_t w, int32_t h, const Bitmap32& picture,
                           int32_t mode) {
  Trace("Stretch mode = " + std::to_string(mode));
  const int32_t pw = picture.width(), ph = picture.height();
  switch (mode) {
    case static_cast<int32_t>(BackgroundMode::kTile):
      if (pw <= 0 || ph <= 0) return;
      for (int32_t y = 0; y < h; y += ph) {
        for (int32_t x = 0; x < w; x += pw) BlendRect(canvas, x, y, picture, picture.bounds(), 255);
      }
      return;
    case static_cast<int32_t>(BackgroundMode::kFit):
      DrawScaled(canvas, w, h, picture, FitRect(w, h, pw, ph));
      return;
    default: {
      const int32_t l = (w - pw) / 2, t = (h - ph) / 2;
      if (l >= 0 && t >= 0) {
        BlendRect(canvas, l, t, picture, picture.bounds(), 255);
      } else {
        DrawScaled(canvas, w, h, picture, FitRect(w, h, pw, ph));
      }
    }
  }
}

}  // namespace lf
