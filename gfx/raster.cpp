/*
 * Turns rounded rectangles and polygons into horizontal spans of the pixels whose centres lie
 * inside, and answers the same question for a single pixel. Input coordinates are clamped to
 * kRasterCoordLimit and span ends to kRasterLimit. The span work uses 64-bit doubled coordinates,
 * in which a pixel centre 2x + 1 is an integer. RasterRoundRect finds each row's extent with an
 * exact integer half-chord, while RasterPolygon sorts each row's edge crossings and accumulates
 * winding between them.
 */
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace lf {
namespace {

int64_t ClampCoord(int64_t v) { return std::clamp<int64_t>(v, -kRasterCoordLimit, kRasterCoordLimit); }

// Rounds toward negative infinity: FloorDiv(-3, 2) is -2, so CeilDiv(-3, 2) is -1.
int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Unsigned 64 × 64 → 128-bit products, compared; portable to 32-bit targets.
struct U128 {
  uint64_t hi;
  uint64_t lo;
};

U128 Mul64(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // Collects the three contributions to bits 32..63; its own high half is the carry into the top
  // word, so the 128-bit product is exact.
  const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
}

bool LessEqual(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo <= b.lo); }

// The box and corner sizes after normalising, in doubled coordinates so
// that pixel centres (2x + 1) are integers.
struct RoundShape {
  int64_t l, t, r, b;  // box, pixel units
  int64_t ew, eh;      // corner diameters = doubled corner radii
  bool empty;
};

// Ordering the corners accepts boxes given inverted. Corner diameters are capped at the box sides,
// so opposite corners at most meet.
RoundShape Normalise(Rect box, int32_t corner_w, int32_t corner_h) {
  RoundShape s{};
  s.l = ClampCoord(std::min(box.left, box.right));
  s.r = ClampCoord(std::max(box.left, box.right));
  s.t = ClampCoord(std::min(box.top, box.bottom));
  s.b = ClampCoord(std::max(box.top, box.bottom));
  s.empty = s.l == s.r || s.t == s.b;
  s.ew = std::min<int64_t>(std::abs(int64_t{corner_w}), s.r - s.l);
  s.eh = std::min<int64_t>(std::abs(int64_t{corner_h}), s.b - s.t);
  return s;
}

// Largest D with D² eh² <= ew² (eh² - dy²), 0 <= dy <= eh, eh > 0.
int64_t HalfChord(int64_t ew, int64_t eh, int64_t dy) {
  const auto uew = static_cast<uint64_t>(ew), ueh = static_cast<uint64_t>(eh);
  // ew squared times eh squared can pass 64 bits, hence the 128-bit comparison.
  const U128 rhs = Mul64(uew * uew, static_cast<uint64_t>((eh - dy) * (eh + dy)));
  auto fits = [&](int64_t d) {
    const uint64_t de = static_cast<uint64_t>(d) * ueh;
    return LessEqual(Mul64(de, de), rhs);
  };
  const double est = double(ew) * std::sqrt(double(eh - dy) * double(eh + dy)) / double(eh);
  // The floating estimate is only a start: stepping down while d fails and up while d + 1 fits
  // makes the result exact. With ew = eh = 10 and dy = 6 the estimate is 8; 8 * 8 * 100 = 6400
  // fits the bound of 100 * 64, and 9 does not.
  int64_t d = std::clamp<int64_t>(static_cast<int64_t>(est), 0, ew);
  while (d > 0 && !fits(d)) --d;
  while (d < ew && fits(d + 1)) ++d;
  return d;
}

void AddSpan(std::vector<Span>& out, int64_t y, int64_t x0, int64_t x1) {
  x0 = std::max<int64_t>(x0, -kRasterLimit);
  x1 = std::min<int64_t>(x1, kRasterLimit);
  if (x0 >= x1) return;
  // A span that starts where the previous one in the same row ended is merged into it.
  if (!out.empty() && out.back().y == y && out.back().x1 == x0) {
    out.back().x1 = static_cast<int32_t>(x1);
    return;
  }
  out.push_back(Span{static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
}

struct Edge {
  int64_t xa, ya, xb, yb;  // ya < yb
  int dir;                 // +1 downward as given, -1 upward
};

// First pixel x whose centre lies on or right of the edge in row y.
int64_t Threshold(const Edge& e, int64_t y) {
  const int64_t dy = e.yb - e.ya;
  const int64_t n = (2 * y + 1 - 2 * e.ya) * (e.xb - e.xa);
  // The edge crosses the row centre y + 0.5 at xa + (2y + 1 - 2ya)(xb - xa) / (2dy); requiring x +
  // 0.5 to be at or beyond that point and doubling gives this ceiling. For edge (0,0)-(4,4) in row
  // 1, (0 - 4 + 12) / 8 = 1, the pixel whose centre 1.5 lies on the edge.
  return CeilDiv(2 * e.xa * dy - dy + n, 2 * dy);
}

std::vector<Edge> EdgesOf(std::span<const Point> points) {
  std::vector<Edge> edges;
  if (points.size() < 3) return edges;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % points.size()];
    int64_t x0 = ClampCoord(p.x), y0 = ClampCoord(p.y), x1 = ClampCoord(q.x), y1 = ClampCoord(q.y);
    if (y0 == y1) continue;
    if (y0 < y1) {
      edges.push_back(Edge{x0, y0, x1, y1, +1});
    } else {
      edges.push_back(Edge{x1, y1, x0, y0, -1});
    }
  }
  return edges;
}

bool Inside(int winding, FillRule rule) {
  return rule == FillRule::kWinding ? winding != 0 : (winding & 1) != 0;
}

}  // namespace

std::vector<Span> RasterRoundRect(Rect box, int32_t corner_w, int32_t corner_h) {
  std::vector<Span> out;
  const RoundShape s = Normalise(box, corner_w, corner_h);
  if (s.empty) return out;
  const int64_t xl = 2 * s.l + s.ew, xr = 2 * s.r - s.ew;  // corner centres, doubled
  const int64_t yt = 2 * s.t + s.eh, yb = 2 * s.b - s.eh;
  const int64_t y_first = std::max<int64_t>(s.t, -kRasterLimit);
  const int64_t y_end = std::min<int64_t>(s.b, kRasterLimit);
  for (int64_t y = y_first; y < y_end; ++y) {
    const int64_t y2 = 2 * y + 1;
    // The doubled distance from the row centre to the nearer corner-centre row. It is always below
    // eh, and rows between the corner centres get the full width. When eh is 0 every row takes
    // that path, so HalfChord never sees eh = 0.
    const int64_t dy = y2 < yt ? yt - y2 : (y2 > yb ? y2 - yb : 0);
    if (dy == 0) {
      AddSpan(out, y, s.l, s.r);
      continue;
    }
    const int64_t d = HalfChord(s.ew, s.eh, dy);
    // Pixels with xl - d <= 2x + 1 <= xr + d.
    AddSpan(out, y, CeilDiv(xl - d - 1, 2), FloorDiv(xr + d - 1, 2) + 1);
  }
  return out;
}

std::vector<Span> RasterPolygon(std::span<const Point> points, FillRule rule) {
  std::vector<Span> out;
  const std::vector<Edge> edges = EdgesOf(points);
  if (edges.empty()) return out;
  int64_t top = edges[0].ya, bottom = edges[0].yb;
  for (const Edge& e : edges) {
    top = std::min(top, e.ya);
    bottom = std::max(bottom, e.yb);
  }
  top = std::max<int64_t>(top, -kRasterLimit);
  bottom = std::min<int64_t>(bottom, kRasterLimit);
  std::vector<std::pair<int64_t, int>> cross;
  for (int64_t y = top; y < bottom; ++y) {
    cross.clear();
    for (const Edge& e : edges) {
      // Vertices lie on integer y and centres on y + 0.5, so this half-open test counts a vertex
      // shared by two edges only once.
      if (e.ya <= y && y < e.yb) cross.emplace_back(Threshold(e, y), e.dir);
    }
    std::sort(cross.begin(), cross.end());
    int winding = 0;
    for (size_t i = 0; i < cross.size(); ++i) {
      winding += cross[i].second;
      // Winding stays constant between consecutive sorted crossings, so the span up to the next
      // threshold is filled when that winding is inside.
      if (Inside(winding, rule) && i + 1 < cross.size()) {
        AddSpan(out, y, cross[i].first, cross[i + 1].first);
      }
    }
  }
  return out;
}

bool InRoundRect(Rect box, int32_t corner_w, int32_t corner_h, int32_t x, int32_t y) {
  const RoundShape s = Normalise(box, corner_w, corner_h);
  if (s.empty || x < s.l || x >= s.r || y < s.t || y >= s.b) return false;
  const int64_t x2 = 2 * int64_t{x} + 1, y2 = 2 * int64_t{y} + 1;
  const int64_t xl = 2 * s.l + s.ew, xr = 2 * s.r - s.ew;
  const int64_t yt = 2 * s.t + s.eh, yb = 2 * s.b - s.eh;
  const int64_t cx = x2 < xl ? xl : (x2 > xr ? xr : x2);
  const int64_t cy = y2 < yt ? yt : (y2 > yb ? yb : y2);
  // cx and cy clamp the centre into the rectangle between the corner centres; if either coordinate
  // was left unchanged, the pixel lies in the cross-shaped body.
  if (cx == x2 || cy == y2) return true;  // not in a corner's square
  const int64_t dx = x2 - cx, dy = y2 - cy;
  // The corner ellipse has doubled radii ew and eh, so this is dx²/ew² + dy²/eh² <= 1 multiplied
  // through.
  return dx * dx * s.eh * s.eh + dy * dy * s.ew * s.ew <= s.ew * s.ew * s.eh * s.eh;
}

bool InPolygon(std::span<const Point> points, FillRule rule, int32_t x, int32_t y) {
  // Winding number of the pixel centre: edges that cross its row at or left
  // of the centre, counted with their direction.
  if (points.size() < 3) return false;
  int winding = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % points.size()];
    // The half-open range in y skips horizontal edges and counts a vertex shared by two edges only
    // once.
    if (p.y == q.y || y < std::min(p.y, q.y) || y >= std::max(p.y, q.y)) continue;
    const double cross_x = p.x + (y + 0.5 - p.y) * double(q.x - p.x) / double(q.y - p.y);
    if (cross_x <= x + 0.5) winding += p.y < q.y ? 1 : -1;
  }
  return Inside(winding, rule);
}

}  // namespace lf
