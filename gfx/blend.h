#pragma once
// Blending one picture over another.
//
// Every blended drawing follows one rule. The weight of a source pixel is
//   w = (source alpha / 255) * (mask / 255) * (master alpha / 255)
// and the result is, per colour channel, d + (s - d) * w, while the alpha
// channel moves toward opaque by the same weight, d + (255 - d) * w, so a
// blend never makes the destination more transparent. Where the mask is
// absent it counts as 255. The arithmetic is 8-bit fixed point: BlendPixel
// is its exact scalar model; the row kernels give the same bytes (vectorised
// where the target allows) and stay within 1 of the real-valued result
// without a mask and within 2 with one.

#include <cstddef>
#include <cstdint>

#include "gfx/bitmap32.h"
#include "gfx/mask8.h"
#include "gfx/rect.h"

namespace lf {

Color32 BlendPixel(Color32 dst, Color32 src, uint32_t mask, uint32_t master);

// Row kernels; `dst` may not overlap the other arrays.
void BlendRow(Color32* dst, const Color32* src, size_t n, uint8_t master);
void BlendRowMasked(Color32* dst, const Color32* src, const uint8_t* mask, size_t n,
                    uint8_t master);

// dst = `over` blended onto `under`, in one pass: a crossfade frame without
// first copying `under`. Rows may not overlap.
void MixRow(Color32* dst, const Color32* under, const Color32* over, size_t n, uint8_t master);
// The same over the top-left area the three bitmaps share; `dst` may be
// neither of the others.
void Mix(Bitmap32& dst, const Bitmap32& under, const Bitmap32& over, uint8_t master);

// Blends `src_rect` of `src` onto `dst` with its top-left at (dx, dy),
// clipped against both bitmaps. A master alpha of 0 draws nothing.
void BlendRect(Bitmap32& dst, int32_t dx, int32_t dy, const Bitmap32& src, Rect src_rect,
               uint8_t master);

// Blends `src` onto `dst` at (dx, dy) weighted by `mask`, which lies over
// `src` (same size; a smaller mask leaves the rest of `src` undrawn).
void BlendMasked(Bitmap32& dst, int32_t dx, int32_t dy, const Bitmap32& src, const Mask8& mask,
                 uint8_t master);

// Paints `colour` through `coverage` placed at (dx, dy): text and shapes.
// The colour's own alpha counts like a source pixel's.
void FillMasked(Bitmap32& dst, int32_t dx, int32_t dy, const Mask8& coverage, Color32 colour);

// The real-valued rule above, rounded to nearest: the reference the fixed
// point is checked against.
Color32 BlendPixelReference(Color32 dst, Color32 src, uint32_t mask, uint32_t master);

}  // namespace lf
