#pragma once
// The union of many shapes as one region, built in a single pass: the row
// spans of every shape are gathered per row, cut to a clip rectangle,
// merged, and handed to the region once. Far cheaper than uniting one
// region per shape when a frame holds dozens or hundreds of small shapes.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "gfx/raster.h"
#include "gfx/rect.h"
#include "gfx/region.h"

namespace lf {

class SpanUnion {
 public:
  // Keeps only what lies inside `clip`.
  explicit SpanUnion(Rect clip);

  // Adds the spans of a shape, moved by (dx, dy).
  void Add(std::span<const Span> spans, int32_t dx = 0, int32_t dy = 0);
  void AddRect(Rect r);

  // The union of everything added since the last call; starts afresh.
  Region Take();

 private:
  void AddSpan(int64_t y, int64_t x0, int64_t x1);

  Rect clip_;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rows_;  // [x0, x1) per row of clip_
  int32_t first_ = 0;  // rows touched since the last Take, relative to clip_.top
  int32_t end_ = 0;
  std::vector<Span> merged_;
};

}  // namespace lf
