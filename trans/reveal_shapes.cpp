#include "trans/reveal_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "trans/geometry.h"

namespace lf {
namespace {

// Divisions with b > 0, rounding down and up whatever the sign of a.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

Point P(int64_t x, int64_t y) { return Point{Sat(x), Sat(y)}; }

Region RoundRect(int64_t l, int64_t t, int64_t r, int64_t b, int64_t corner_w, int64_t corner_h) {
  return Region::RoundRect(Rect{Sat(l), Sat(t), Sat(r), Sat(b)}, Sat(corner_w), Sat(corner_h));
}

}  // namespace

std::optional<Region> EllipseShape(int32_t variant, int64_t i, RevealSize size) {
  const int64_t W = size.width, H = size.height, S = size.steps;
  const int64_t cw = CeilDiv(W, S), ch = CeilDiv(H, S);
  const int64_t cx = W / 2, cy = H / 2;
  // Once a shape has crossed the picture its corners shrink from `extent`
  // to nothing: max(0, extent - ceil((i - 0.9 S) * (extent / S) * 2)).
  const auto fading = [&](int64_t extent) {
    return std::max<int64_t>(0, extent - CeilDiv((10 * i - 9 * S) * extent, 5 * S));
  };
  if (i == 0 && variant != 2) return std::nullopt;
  switch (variant) {
    case 1:  // "Ellipse Out"
      return RoundRect(cx - i * cw, cy - i * ch, cx + i * cw, cy + i * ch, W, H);
    case 2: {  // "Ellipse In": everything outside a shrinking ellipse
      const int64_t j = FloorDiv(4 * S - 6 * i + 3, 6);  // round(S / 1.5 - i), never a tie
      return RoundRect(cx - j * cw, cy - j * ch, cx + j * cw, cy + j * ch, W, H) ^
             Region(Rect{0, 0, size.width, size.height});
    }
    case 3:  // "Ellipse From Left"
      if (i * cw <= W) return RoundRect(-i * cw, 0, std::min(W, i * cw), H + 1, W, H);
      return RoundRect(-W, 0, W, H + 1, fading(W), fading(H));
    case 4:  // "Ellipse From Right"
      if (i * cw <= W) return RoundRect(W - std::min(W, i * cw), 0, W + i * cw, H + 1, W, H);
      return RoundRect(0, 0, 2 * W, H + 1, fading(W), fading(H));
    case 5: {  // "Ellipse From Up", measured on H + 1 rows
      const int64_t h1 = H + 1, ch1 = CeilDiv(h1, S);
      if (i * ch1 <= h1) return RoundRect(0, -i * ch1, W + 1, std::min(h1, i * ch1), W, h1);
      return RoundRect(0, -H - 1, W + 1, h1, fading(W), fading(h1));
    }
    case 6:  // "Ellipse From Bottom": the phase is decided by the width
      if (i * cw <= W) return RoundRect(0, H - std::min(H, i * ch), W + 1, H + i * ch, W, H);
      return RoundRect(0, 0, W + 1, 2 * H, fading(W), fading(H));
    default:
      return std::nullopt;
  }
}

bool EllipseDone(int32_t variant, int64_t i, int32_t steps) {
  // i > S / 1.5 for "Ellipse Out" and "Ellipse In", i > 1.5 S for the others.
  return variant <= 2 ? 3 * i > 2 * int64_t{steps} : 2 * i > 3 * int64_t{steps};
}

int64_t PolygonFrame(int32_t variant, int64_t i, int32_t steps) {
  if (variant == 11 && i > CeilDiv(steps, 2)) return int64_t{steps} + 1;
  return i;
}

std::vector<Triangle> PolygonTriangles(int32_t variant, int64_t i, RevealSize size) {
  const int64_t W = size.width, H = size.height, S = size.steps;
  const int64_t a = CeilDiv(W * i, S), b = CeilDiv(H * i, S);
  const int64_t a2 = CeilDiv(2 * W * i, S), b2 = CeilDiv(2 * H * i, S);
  const int64_t cx = W / 2, cy = H / 2;
  const Point c = P(cx, cy);
  const Point tl = P(0, 0), tr = P(W, 0), br = P(W, H), bl = P(0, H);
  // The quarter clocks: p measures the hand's travel along two edges
  // (W + H in S steps), q the travel one frame earlier.
  const int64_t p = CeilDiv(i * (W + H), S), q = CeilDiv((i - 1) * (W + H), S);
  const auto past = [&](int64_t edge) { return CeilDiv(i * (W + H) - edge * S, S); };
  switch (variant) {
    case 1: return {{tl, P(0, b2), P(a2, 0)}};
    case 2: return {{tr, P(W, b2), P(W - a2, 0)}};
    case 3: return {{br, P(W, H - b2), P(W - a2, H)}};
    case 4: return {{bl, P(0, H - b2), P(a2, H)}};
    case 5:  // "Propeller Clockwise"
      return {{tl, c, P(a, 0)}, {bl, c, P(0, H - b)}, {br, c, P(W - a, H)}, {tr, c, P(W, b)}};
    case 6:  // "Propeller Counter-Clockwise"
      return {{tr, c, P(W - a, 0)}, {tl, c, P(0, b)}, {bl, c, P(a, H)}, {br, c, P(W, H - b)}};
    case 7:  // "Clock": one hand from the centre, a quarter of S per edge
      if (4 * i <= S) return {{tl, c, P(CeilDiv(4 * W * i, S), 0)}};
      if (2 * i <= S) return {{tr, c, P(W, CeilDiv(H * (4 * i - S), S))}};
      if (4 * i <= 3 * S) return {{br, c, P(W - CeilDiv(W * (4 * i - 2 * S), S), H)}};
      return {{bl, c, P(0, H - CeilDiv(H * (4 * i - 3 * S), S))}};
    case 8:  // "Clock Counter-Clockwise"
      if (4 * i <= S) return {{tl, c, P(0, CeilDiv(4 * H * i, S))}};
      if (2 * i <= S) return {{bl, c, P(CeilDiv(W * (4 * i - S), S), H)}};
      if (4 * i <= 3 * S) return {{br, c, P(W, H - CeilDiv(H * (4 * i - 2 * S), S))}};
      return {{tr, c, P(W - CeilDiv(W * (4 * i - 3 * S), S), 0)}};
    case 9: {  // "Chaos Star": turns a radian per frame; both outer points sit about (cx, cx)
      const double r = static_cast<double>(i);
      const double h = static_cast<double>(H), w = static_cast<double>(W);
      const double s = static_cast<double>(S), quarter = std::numbers::pi / 2;
      const auto outer = [&](double angle) {
        return P(cx + RoundHalfEven(std::cos(angle) * r * h / s),
                 cx + RoundHalfEven(std::sin(angle) * r * w / s));
      };
      return {{c, outer(r), outer(r + quarter)}};
    }
    case 10:  // "Window Washer"
      return {{tl, bl, P(a, H - b)}, {br, tr, P(W - a, b)}};
    case 11: {  // "Triangles": 49 growing triangles on a 6 x 6 grid
      const int64_t half = CeilDiv(S, 2);
      const int64_t m = CeilDiv(W * i, 3 * half), n = CeilDiv(H * i, 3 * half);
      std::vector<Triangle> out{{tl, P(0, n), P(m, 0)}};
      for (int64_t j = 0; j <= 6; ++j) {
        for (int64_t k = 0; k <= 6; ++k) {
          const int64_t x = W * j / 6, y = H * k / 6;
          out.push_back({P(x, y), P(x, y + n), P(x + m, y)});
        }
      }
      return out;
    }
    case 12:  // "Quarter Clock To Bottom Right"
      if (p <= W) return {{tl, bl, P(p, 0)}};
      if (q <= W) return {{tl, bl, tr}};
      return {{tr, bl, P(W, past(W))}};
    case 13:  // "Quarter Clock To Up Left" about the bottom-left corner
      if (p <= H) return {{br, bl, P(W, H - p)}};
      if (q <= H) return {{bl, br, tr}};
      return {{tr, bl, P(W - past(H), 0)}};
    case 14:  // "Quarter Clock To Up Left" about the top-right corner
      if (p <= W) return {{br, tr, P(W - p, H)}};
      if (q <= W) return {{br, tr, bl}};
      return {{bl, tr, P(0, H - past(W))}};
    case 15:  // "Quarter Clock To Bottom Left"
      if (p <= H) return {{tl, tr, P(0, p)}};
      if (q <= H) return {{tr, tl, bl}};
      return {{bl, tr, P(past(H), H)}};
    case 16:  // "Diamond In"
      return {{tl, P(0, b), P(a, 0)},
              {tr, P(W, b), P(W - a, 0)},
              {br, P(W, H - b), P(W - a, H)},
              {bl, P(0, H - b), P(a, H)}};
    case 17:  // "Diamond Out"
      return {{c, P(cx, cy - b), P(cx - a, cy)},
              {c, P(cx, cy - b), P(cx + a, cy)},
              {c, P(cx, cy + b), P(cx + a, cy)},
              {c, P(cx, cy + b), P(cx - a, cy)}};
    case 18:  // "Diagonal Unfold From Corners 1"
      return {{tl, P(0, b), P(a, 0)}, {br, P(W, H - b), P(W - a, H)}};
    case 19:  // "Diagonal Unfold From Corners 2"
      return {{tr, P(W, b), P(W - a, 0)}, {bl, P(0, H - b), P(a, H)}};
    default:
      return {};
  }
}

Region PolygonShape(int32_t variant, int64_t i, RevealSize size, SpanUnion& spans) {
  const std::vector<Triangle> triangles = PolygonTriangles(variant, i, size);
  if (variant == 11 && !triangles.empty()) {
    // "Triangles" repeats one triangle fifty times: rasterise it once and
    // move its spans (the pixel-centre rule is exact under whole-pixel moves).
    const Triangle& base = triangles.front();
    const std::vector<Span> shape = RasterPolygon(base, FillRule::kWinding);
    for (const Triangle& t : triangles) spans.Add(shape, t[0].x - base[0].x, t[0].y - base[0].y);
  } else {
    for (const Triangle& t : triangles) spans.Add(RasterPolygon(t, FillRule::kWinding));
  }
  return spans.Take();
}

}  // namespace lf
