#pragma once
// Scaling one rectangle of a bitmap into another.
//
// Destination pixel k of `dst_rect` samples the source at
// src_rect.left + (k + 0.5) * src_width / dst_width (the same vertically),
// the rule StretchNearest follows too. Destination pixels outside `dst`, or
// whose sample lies outside `src`, are left as they were.

#include <cstdint>

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

// Bilinear resampling; the edges of `src_rect` are extended, so nothing
// outside it bleeds in. Reductions by more than 2 on an axis are first
// averaged down by a whole factor (BoxReduce), so fine detail turns grey
// instead of aliasing.
void ResampleLinear(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect);

// Plain bilinear resampling without the reduction step: the reference for
// ResampleLinear within a ratio of 2, and a peer in benchmarks.
void ResampleBilinearReference(Bitmap32& dst, Rect dst_rect, const Bitmap32& src, Rect src_rect);

// Averages `area` of `src` (clipped to it) over blocks of fx × fy pixels
// (1..256 each); the last column and row of blocks may be partial.
Bitmap32 BoxReduce(const Bitmap32& src, Rect area, int32_t fx, int32_t fy);
// The same with plain sums and division, for comparison.
Bitmap32 BoxReduceReference(const Bitmap32& src, Rect area, int32_t fx, int32_t fy);

}  // namespace lf
