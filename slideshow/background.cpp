/*
 * Draws a background picture onto a canvas in one of three ways. Tiled and centred pictures go
 * through the loader's own drawing at their file size. Fitted pictures, and centred ones too large
 * for the area, are flattened over black and blended into a fit rectangle. DrawScaled swallows any
 * exception, so a failure while scaling never reaches the caller.
 */
#include "slideshow/background.h"

#include <exception>
#include <string>

#include "base/trace.h"
#include "slideshow/picture_blend.h"
#include "slideshow/placement.h"

namespace lf {
namespace {

void DrawScaled(Bitmap32& canvas, int32_t w, int32_t h, const Picture& picture, Rect r) {
  if (w <= 0 || h <= 0 || r.empty()) return;
  try {
    const Bitmap32 flat = PictureOverBlack(picture);
    // The composition sees the area only, not the rest of the canvas.
    if (Rect{0, 0, w, h}.Contains(r)) {
      BlendPicture(flat, canvas, r, nullptr);
    } else {
      // The fit rectangle reaches past (0, 0, w, h), so the blend runs on a w × h copy of that
      // area, which is then copied back.
      Bitmap32 b(w, h);
      b.CopyRect(canvas, b.bounds(), 0, 0);
      BlendPicture(flat, b, r, nullptr);
      canvas.CopyRect(b, b.bounds(), 0, 0);
    }
  } catch (const std::exception&) {
  }
}

// The loader's own drawing at the picture's size. A picture decoded smaller
// than its file (a reduced JPEG, which is opaque) is stretched back.
void DrawUnscaled(Bitmap32& canvas, const Picture& picture, int32_t x, int32_t y) {
  if (picture.bitmap.width() == picture.width && picture.bitmap.height() == picture.height) {
    DrawPicture(picture, canvas, x, y);
  } else {
    BlendPicture(picture.bitmap, canvas, Rect{x, y, x + picture.width, y + picture.height}, nullptr);
  }
}

}  // namespace

Bitmap32 PictureOverBlack(const Picture& picture) {
  Bitmap32 flat(picture.bitmap.width(), picture.bitmap.height());
  DrawPicture(picture, flat, 0, 0);
  flat.SetAlphaOpaque();
  return flat;
}

void DrawBackgroundPicture(Bitmap32& canvas, int32_t w, int32_t h, const Picture& picture, int32_t mode) {
  Trace("Stretch mode = " + std::to_string(mode));
  const int32_t pw = picture.width, ph = picture.height;
  switch (mode) {
    case static_cast<int32_t>(BackgroundMode::kTile):
      if (pw <= 0 || ph <= 0) return;
      for (int32_t y = 0; y < h; y += ph) {
        for (int32_t x = 0; x < w; x += pw) DrawUnscaled(canvas, picture, x, y);
      }
      return;
    case static_cast<int32_t>(BackgroundMode::kFit):
      DrawScaled(canvas, w, h, picture, FitRect(w, h, pw, ph));
      return;
    default: {
      // Example: a 300 × 200 picture on an 800 × 600 area gives l = 250 and t = 200. A picture
      // wider or taller than the area makes l or t negative, and it is fitted instead.
      const int32_t l = (w - pw) / 2, t = (h - ph) / 2;
      if (l >= 0 && t >= 0) {
        DrawUnscaled(canvas, picture, l, t);
      } else {
        DrawScaled(canvas, w, h, picture, FitRect(w, h, pw, ph));
      }
    }
  }
}

}  // namespace lf
