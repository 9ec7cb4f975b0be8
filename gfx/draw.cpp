#include "gfx/draw.h"

#include <cstdint>

#include "gfx/blend.h"
#include "gfx/resample.h"

namespace lf {
namespace {

void Resample(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect, Filter filter) {
  if (filter == Filter::kLinear) {
    ResampleLinear(dst, dst_rect, src, src_rect);
  } else {
    StretchNearest(dst, dst_rect, src, src_rect);
  }
}

}  // namespace

void DrawBitmap(Bitmap32& dst, const Bitmap32& src, const DrawOptions& options) {
  DrawBitmap(dst, src.bounds(), src, src.bounds(), options);
}

void DrawBitmap(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect,
                const DrawOptions& options) {
  if (dst_rect.empty() || src_rect.empty()) return;
  const bool same_size =
      dst_rect.width() == src_rect.width() && dst_rect.height() == src_rect.height();
  if (options.mode == DrawMode::kOpaque) {
    Resample(dst, dst_rect, src, src_rect, options.filter);
    return;
  }
  if (options.master_alpha == 0) return;
  if (same_size) {
    // Clip the source first so that the destination moves along with it.
    const Rect s = Intersect(src_rect, src.bounds());
    if (s.empty()) return;
    BlendRect(dst, dst_rect.left + (s.left - src_rect.left), dst_rect.top + (s.top - src_rect.top),
              src, s, options.master_alpha);
    return;
  }
  // Scaled blend: resample the visible part into a transparent scratch
  // bitmap, then blend that; pixels without a source sample stay clear.
  const Rect clip = Intersect(dst_rect, dst.bounds());
  if (clip.empty()) return;
  // dst_rect relative to the clip; a rectangle reaching beyond the 32-bit
  // range from there has no sensible scale and is not drawn.
  const int64_t l = int64_t{dst_rect.left} - clip.left, t = int64_t{dst_rect.top} - clip.top;
  const int64_t r = int64_t{dst_rect.right} - clip.left, b = int64_t{dst_rect.bottom} - clip.top;
  if (l < INT32_MIN || t < INT32_MIN || r > INT32_MAX || b > INT32_MAX) return;
  const Rect shifted{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                     static_cast<int32_t>(b)};
  Bitmap32 scaled(clip.width(), clip.height());
  Resample(scaled, shifted, src, src_rect, options.filter);
  BlendRect(dst, clip.left, clip.top, scaled, scaled.bounds(), options.master_alpha);
}

}  // namespace lf
