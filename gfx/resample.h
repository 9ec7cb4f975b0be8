#pragma once
// Scaling one rectangle of a bitmap into another.
//
// Destination pixel k of `dst_rect` samples the source at
// src_rect.left + (k + 0.5) * src_width / dst_width (the same vertically),
// the rule StretchNearest follows too. Destination pixels outside `dst`, or
// whose sample lies outside `src`, are left as they were.

#include <cstdint>

#include "base/cancel.h"
#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

// Bilinear resampling; the edges of `src_rect` are extended, so nothing
// outside it bleeds in. Where the reduction exceeds 2 on an axis the picture
// is first averaged over 2 × 2 (or 2 × 1) blocks, as often as needed to
// bring it within 2, so fine detail turns grey instead of aliasing. With a
// cancel token, the work goes in bands of rows and ends with Abandoned
// between two bands once the token is cancelled (the rows done so far stay
// written).
void ResampleLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect,
                    const CancelToken* cancel = nullptr);

// `area` of `src` averaged over blocks of 2^kx × 2^ky pixels (0..16 each),
// by repeated halving: the step ResampleLinear takes first for large
// reductions. The last column and row of blocks may be partial.
Bitmap32 AverageBlocks(const Bitmap32& src, Rect area, int kx, int ky);

// The references, in plain arithmetic: ResampleLinear with exact block
// averages and real-valued weights (the fast path stays within 3 of it), and
// bilinear sampling without the averaging step.
void ResampleLinearReference(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect);
void ResampleBilinearReference(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect);

// Exact averages of `area` of `src` over blocks of fx × fy pixels; the last
// column and row of blocks may be partial.
Bitmap32 BoxReduceReference(const Bitmap32& src, Rect area, int32_t fx, int32_t fy);

}  // namespace lf
