#pragma once
// Drawing one bitmap onto another: opaque or blended, scaled by the nearest
// pixel or linearly.

#include <cstdint>

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

enum class DrawMode : uint8_t {
  kOpaque,  // plain copy, alpha included; the master alpha is not used
  kBlend,   // blended by pixel alpha times master alpha (gfx/blend.h)
};

enum class Filter : uint8_t { kNearest, kLinear };

struct DrawOptions {
  DrawMode mode = DrawMode::kOpaque;
  uint8_t master_alpha = 255;
  Filter filter = Filter::kNearest;
};

// Draws all of `src` with its top-left at (0, 0), unscaled.
void DrawBitmap(Bitmap32& dst, const Bitmap32& src, const DrawOptions& options = {});

// Draws `src_rect` of `src` into `dst_rect` of `dst`, scaled when the sizes
// differ (sampling as in gfx/resample.h). Empty rectangles draw nothing, and
// so does a blend with master alpha 0. `src` must not be `dst`.
void DrawBitmap(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect,
                const DrawOptions& options = {});

}  // namespace lf
