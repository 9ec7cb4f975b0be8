#pragma once
// The shapes of the ellipse reveals (effects 71-76, variants 1-6) and the
// polygon reveals (effects 77-95, variants 1-19), frame by frame, for a
// W x H picture and S steps. Sizes that are ratios of integers (the ceilings
// and roundings of i * W / S and the like) are worked out exactly in 64-bit
// integers, so no value is off by one at an exact tie.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/raster.h"
#include "gfx/region.h"
#include "trans/reveal_spans.h"

namespace lf {

struct RevealSize {
  int32_t width;   // W
  int32_t height;  // H
  int32_t steps;   // S, at least 1
};

// The ellipse variant's shape for frame i (i = 0, 1, ...), not yet cut to
// the picture; nothing on the frames that uncover nothing.
std::optional<Region> EllipseShape(int32_t variant, int64_t i, RevealSize size);
// Whether the ellipse variant ends after frame i.
bool EllipseDone(int32_t variant, int64_t i, int32_t steps);

using Triangle = std::array<Point, 3>;

// The frame a polygon variant draws for i = 0..S: i itself, except that
// "Triangles" jumps to S + 1, its last frame, once past half way.
int64_t PolygonFrame(int32_t variant, int64_t i, int32_t steps);
// The triangles whose union is the polygon variant's shape at frame i.
std::vector<Triangle> PolygonTriangles(int32_t variant, int64_t i, RevealSize size);
// That union as a region (winding fill), cut to the clip of `spans`.
Region PolygonShape(int32_t variant, int64_t i, RevealSize size, SpanUnion& spans);

}  // namespace lf
