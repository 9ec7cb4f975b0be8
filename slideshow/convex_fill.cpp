/*
 * Fills rectangles, ellipses and convex polygons onto a bitmap row by row. Each shape reports its
 * span on a row through SpanAt, sampled at pixel centres. FillShapes walks each row's shapes from
 * last to first, using Coverage to paint only pixels no later shape has taken, and copies rows
 * down when only rectangles are present and no edge starts between them. FillShapesReference
 * paints the same shapes the direct way, each over the previous ones.
 */
#include "slideshow/convex_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lf {
namespace {

// First pixel whose centre is at or right of x.
int32_t FirstCentreAtOrAfter(double x) {
  // Pixel x has its centre at x + 0.5. Example: 2.5 gives 2 and 2.6 gives 3. The result is clamped
  // to ±1e9 so the conversion to int32 stays in range.
  const double v = std::ceil(x - 0.5);
  if (v < -1e9) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int32_t>(v);
}

}  // namespace

ConvexShape ConvexShape::Rectangle(Rect r, Color32 c) {
  ConvexShape s;
  s.kind = Kind::kRect;
  s.box = r;
  s.color = c;
  return s;
}

ConvexShape ConvexShape::Ellipse(Rect box, Color32 c) {
  ConvexShape s;
  s.kind = Kind::kEllipse;
  s.box = box;
  s.color = c;
  return s;
}

ConvexShape ConvexShape::Polygon(std::initializer_list<PointF> corners, Color32 c) {
  ConvexShape s;
  s.kind = Kind::kPolygon;
  s.color = c;
  for (const PointF& p : corners) {
    // Corners past the array's capacity are dropped.
    if (s.point_count == static_cast<int32_t>(s.points.size())) break;
    s.points[static_cast<size_t>(s.point_count++)] = p;
  }
  return s;
}

bool ConvexShape::SpanAt(int32_t y, int32_t& left, int32_t& right) const {
  switch (kind) {
    case Kind::kRect:
      if (box.empty() || y < box.top || y >= box.bottom) return false;
      left = box.left;
      right = box.right;
      return true;
    case Kind::kEllipse: {
      if (box.empty()) return false;
      const double rx = (static_cast<double>(box.right) - box.left) / 2;
      const double ry = (static_cast<double>(box.bottom) - box.top) / 2;
      const double cx = box.left + rx;
      const double cy = box.top + ry;
      // The ellipse is sampled at the row's centre. Example: box (0, 0, 4, 4), row 0: dy = -0.75,
      // half ≈ 1.32, so the span is [1, 3).
      const double dy = (y + 0.5 - cy) / ry;
      const double q = 1.0 - dy * dy;
      if (q < 0) return false;
      const double half = rx * std::sqrt(q);
      left = FirstCentreAtOrAfter(cx - half);
      right = FirstCentreAtOrAfter(cx + half);
      return left < right;
    }
    case Kind::kPolygon: {
      const double yc = y + 0.5;
      double lo = 0, hi = 0;
      int crossings = 0;
      for (int32_t i = 0; i < point_count; ++i) {
        PointF a = points[static_cast<size_t>(i)];
        PointF b = points[static_cast<size_t>((i + 1) % point_count)];
        // A horizontal edge never crosses a row centre, so it is skipped.
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        // Top end inclusive, bottom end exclusive.
        if (yc < a.y || yc >= b.y) continue;
        const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        // For a convex polygon the span runs from the leftmost to the rightmost crossing; fewer
        // than two crossings means the row misses the shape.
        if (crossings == 0) {
          lo = hi = x;
        } else {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
        ++crossings;
      }
      if (crossings < 2) return false;
      left = FirstCentreAtOrAfter(lo);
      right = FirstCentreAtOrAfter(hi);
      return left < right;
    }
  }
  return false;
}

namespace {

using Interval = std::pair<int32_t, int32_t>;

// Rows [first, last) a shape can cover at all.
void RowRange(const ConvexShape& s, int32_t& first, int32_t& last) {
  if (s.kind != ConvexShape::Kind::kPolygon) {
    first = s.box.top;
    last = s.box.bottom;
    return;
  }
  double lo = s.points[0].y, hi = lo;
  for (int32_t i = 1; i < s.point_count; ++i) {
    lo = std::min(lo, s.points[static_cast<size_t>(i)].y);
    hi = std::max(hi, s.points[static_cast<size_t>(i)].y);
  }
  // For a polygon these are the rows whose centres lie in [lowest y, highest y); rectangles and
  // ellipses use their box.
  first = FirstCentreAtOrAfter(lo);
  last = FirstCentreAtOrAfter(hi);
}

// The pixels of one row that later shapes already own, as sorted, disjoint
// intervals; nested shapes keep it a single interval.
class Coverage {
 public:
  void Reset() { spans_.clear(); }
  // Full only when one interval spans the whole row, which lets the caller stop early.
  bool Full(int32_t width) const {
    return spans_.size() == 1 && spans_[0].first <= 0 && spans_[0].second >= width;
  }

  // Fills the parts of [l, r) not yet owned with `c`, then owns them.
  void Paint(Color32* __restrict row, int32_t l, int32_t r, Color32 c) {
    if (spans_.empty()) {
      std::fill(row + l, row + r, c);
      spans_.emplace_back(l, r);
      return;
    }
    // Fast path: a single owned interval that overlaps or touches [l, r) just grows, and only the
    // parts outside it are filled.
    if (spans_.size() == 1 && r >= spans_[0].first && l <= spans_[0].second) {
      Interval& s = spans_[0];
      if (l < s.first) std::fill(row + l, row + s.first, c);
      if (r > s.second) std::fill(row + s.second, row + r, c);
      s.first = std::min(s.first, l);
      s.second = std::max(s.second, r);
      return;
    }
    // General path: fill the gaps between owned intervals inside [l, r), then rebuild the sorted
    // list in merged_, absorbing every interval that overlaps or touches the new one.
    int32_t x = l;
    for (const Interval& s : spans_) {
      if (s.second <= x) continue;
      if (s.first >= r) break;
      if (s.first > x) std::fill(row + x, row + s.first, c);
      x = std::max(x, s.second);
      if (x >= r) break;
    }
    if (x < r) std::fill(row + x, row + r, c);
    merged_.clear();
    bool placed = false;
    for (const Interval& s : spans_) {
      if (s.second < l) {
        merged_.push_back(s);
      } else if (s.first > r) {
        if (!placed) merged_.emplace_back(l, r), placed = true;
        merged_.push_back(s);
      } else {
        l = std::min(l, s.first);
        r = std::max(r, s.second);
      }
    }
    if (!placed) merged_.emplace_back(l, r);
    spans_.swap(merged_);
  }

 private:
  std::vector<Interval> spans_;
  // Scratch storage kept between calls, so merging does not allocate each time.
  std::vector<Interval> merged_;
};

}  // namespace

void FillShapes(Bitmap32& target, const std::vector<ConvexShape>& shapes) {
  const int32_t w = target.width(), h = target.height();
  if (target.empty() || shapes.empty()) return;
  std::vector<Interval> rows(shapes.size());
  bool only_rects = true;
  for (size_t i = 0; i < shapes.size(); ++i) {
    RowRange(shapes[i], rows[i].first, rows[i].second);
    only_rects &= shapes[i].kind == ConvexShape::Kind::kRect;
  }
  // Rows between two consecutive rectangle edges look alike: paint the first
  // and copy it down.
  std::vector<uint8_t> starts_group(static_cast<size_t>(h) + 1, only_rects ? 0 : 1);
  // With only rectangles, rows change only at a top or bottom edge, so only those rows are marked;
  // row 0 is always painted because copying needs y > 0. Example: one rectangle over rows 10 to 20
  // paints rows 0, 10 and 20 and copies all the others.
  if (only_rects) {
    for (const Interval& r : rows) {
      if (r.first > 0 && r.first < h) starts_group[static_cast<size_t>(r.first)] = 1;
      if (r.second > 0 && r.second < h) starts_group[static_cast<size_t>(r.second)] = 1;
    }
  }
  // Per row, walk the shapes from the last to the first and paint only what
  // the later ones left uncovered, so each pixel is written once.
  Coverage covered;
  for (int32_t y = 0; y < h; ++y) {
    Color32* __restrict row = target.row(y);
    if (y > 0 && !starts_group[static_cast<size_t>(y)]) {
      std::copy(target.row(y - 1), target.row(y - 1) + w, row);
      continue;
    }
    covered.Reset();
    for (size_t i = shapes.size(); i-- > 0;) {
      if (y < rows[i].first || y >= rows[i].second) continue;
      int32_t l = 0, r = 0;
      if (!shapes[i].SpanAt(y, l, r)) continue;
      // Spans are clipped to the row, and a shape lying wholly off either side is skipped.
      l = std::max(l, 0);
      r = std::min(r, w);
      if (l >= r) continue;
      covered.Paint(row, l, r, shapes[i].color);
      // Once the row is fully owned, earlier shapes cannot show, so they are not visited.
      if (covered.Full(w)) break;
    }
  }
}

// Every shape visits every row and paints its clipped span pixel by pixel over whatever earlier
// shapes left.
void FillShapesReference(Bitmap32& target, const std::vector<ConvexShape>& shapes) {
  for (const ConvexShape& s : shapes) {
    for (int32_t y = 0; y < target.height(); ++y) {
      int32_t l = 0, r = 0;
      if (!s.SpanAt(y, l, r)) continue;
      for (int32_t x = std::max(l, 0); x < std::min(r, target.width()); ++x) target.row(y)[x] = s.color;
    }
  }
}

}  // namespace lf
