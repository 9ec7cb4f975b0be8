#pragma once
// Span rasterisers for the shapes regions are made of.
//
// A pixel belongs to a shape when its centre (x + 0.5, y + 0.5) does, the
// tests being done exactly in integers, so a shape is symmetric wherever its
// definition is. Spans come in row order, sorted and disjoint within a row.
// Everything is cut to the plane [-kRasterLimit, kRasterLimit) on both axes,
// far beyond any bitmap, and input coordinates are clamped to
// ±kRasterCoordLimit so that the exact arithmetic cannot overflow.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/rect.h"

namespace lf {

constexpr int32_t kRasterLimit = 1 << 16;
constexpr int32_t kRasterCoordLimit = 1 << 28;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

enum class FillRule : uint8_t {
  kAlternate,  // inside where an odd number of edges lie to the left
  kWinding,    // inside where the edges to the left do not cancel out
};

struct Span {
  int32_t y;
  int32_t x0;  // first pixel
  int32_t x1;  // one past the last
};

// A rectangle whose corners are quarter ellipses of corner_w × corner_h
// pixels (clamped to the box; negative sizes count as their magnitude). With
// corners as large as the box it is the ellipse inscribed in the box; with
// zero corners, the box. A mirrored box is normalised; an empty one gives no
// spans.
std::vector<Span> RasterRoundRect(Rect box, int32_t corner_w, int32_t corner_h);

// A closed polygon (the last point joins the first) under `rule`. Fewer
// than three points give no spans.
std::vector<Span> RasterPolygon(std::span<const Point> points, FillRule rule);

// Per-pixel membership tests, the slow references of the rasterisers, for
// shapes whose coordinates stay below 2^12.
bool InRoundRect(Rect box, int32_t corner_w, int32_t corner_h, int32_t x, int32_t y);
bool InPolygon(std::span<const Point> points, FillRule rule, int32_t x, int32_t y);

}  // namespace lf
