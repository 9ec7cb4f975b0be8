#include "slideshow/prepared_picture.h"

#include "gfx/resample.h"
#include "slideshow/linear_scale.h"
#include "slideshow/placement.h"

namespace lf {

namespace {

// x / 255 rounded, exact for 0 <= x <= 255 · 255.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

int64_t PixelBytes(const Bitmap32& b) {
  return static_cast<int64_t>(b.width()) * b.height() * static_cast<int64_t>(sizeof(Color32));
}

// The part of `source` stretched over a rectangle of `placed` size that
// lies in `part` of it.
Bitmap32 StretchPart(const Bitmap32& source, int32_t placed_width, int32_t placed_height, Rect part,
                     const CancelToken* cancel) {
  Bitmap32 out(part.width(), part.height());
  if (out.empty() || source.empty()) return out;
  if (source.width() == placed_width && source.height() == placed_height) {
    out.CopyRect(source, part, 0, 0);
  } else {
    const Rect onto{-part.left, -part.top, placed_width - part.left, placed_height - part.top};
    ResampleLinear(out, onto, source, source.bounds(), cancel);
  }
  return out;
}

}  // namespace

int64_t PreparedPicture::bytes() const {
  return PixelBytes(picture.pixels) + (mask ? PixelBytes(*mask) : 0);
}

void SetDecodeHint(DecodeOptions& options, int32_t size_mode, int32_t frame_width, int32_t frame_height) {
  // Fitted and stretched pictures never need more than the frame in either
  // direction; an unscaled one needs its own pixels.
  const bool may_reduce = size_mode != static_cast<int32_t>(SizeMode::kCentre);
  options.target_width = may_reduce ? frame_width : 0;
  options.target_height = may_reduce ? frame_height : 0;
}

Rect VisiblePart(int32_t size_mode, int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  // Before its random move, a picture of mode 3 already lies inside the
  // frame; where it moves to, it stays inside.
  const Rect placed = UnspottedPlacement(size_mode, dw, dh, sw, sh);
  const Rect seen = Intersect(placed, Rect{0, 0, dw, dh});
  if (seen.empty()) return Rect{};
  return Rect{seen.left - placed.left, seen.top - placed.top, seen.right - placed.left, seen.bottom - placed.top};
}

CachedPicture FitToPlacement(const CachedPicture& picture, int32_t size_mode, int32_t dw, int32_t dh,
                             const CancelToken* cancel) {
  CachedPicture out;
  out.width = picture.width;
  out.height = picture.height;
  const Rect placed = UnspottedPlacement(size_mode, dw, dh, picture.width, picture.height);
  out.part = VisiblePart(size_mode, dw, dh, picture.width, picture.height);
  out.pixels = StretchPart(picture.pixels, placed.width(), placed.height(), out.part, cancel);
  return out;
}

Bitmap32 FitMaskToPlacement(const Bitmap32& mask, const CachedPicture& fitted, int32_t size_mode, int32_t dw,
                            int32_t dh, const CancelToken* cancel) {
  const Rect part = fitted.part;
  if (mask.empty() || part.empty()) return Bitmap32();
  // The weights BlendPicture takes from a mask (blue seen over black),
  // stretched by the same rows it uses, so that the blend through the
  // fitted mask matches the blend through the whole one.
  Plane8 weights(mask.width(), mask.height());
  for (int32_t y = 0; y < mask.height(); ++y) {
    ThrowIfCancelled(cancel);
    const Color32* __restrict in = mask.row(y);
    uint8_t* __restrict out = weights.row(y);
    for (int32_t x = 0; x < mask.width(); ++x) out[x] = static_cast<uint8_t>(Div255(BlueOf(in[x]) * AlphaOf(in[x])));
  }
  const Rect placed = UnspottedPlacement(size_mode, dw, dh, fitted.width, fitted.height);
  Plane8 seen(part.width(), part.height());
  StretchLinear(seen, Rect{-part.left, -part.top, placed.width() - part.left, placed.height() - part.top}, weights,
                cancel);
  Bitmap32 out(part.width(), part.height());
  for (int32_t y = 0; y < out.height(); ++y) {
    const uint8_t* __restrict in = seen.row(y);
    Color32* __restrict row = out.row(y);
    for (int32_t x = 0; x < out.width(); ++x) row[x] = Argb(255, in[x], in[x], in[x]);
  }
  return out;
}

}  // namespace lf
