#include "trans/reveal_shapes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "trans/geometry.h"
#include "trans/up_to.h"

// Table rows name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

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

// --- Ellipses ----------------------------------------------------------------

// An ellipse's box along one axis of side L, once the shape has travelled t
// along it.
struct Extent {
  int64_t lo, hi;
};
using ExtentRule = Extent (*)(int64_t side, int64_t t);

Extent Centred(int64_t side, int64_t t) { return {side / 2 - t, side / 2 + t}; }
// Twice as wide as the travel, centred on the start side, its far end held
// at the far side; once settled, the same about the start side.
Extent FromStart(int64_t side, int64_t t) { return {-t, std::min(side, t)}; }
Extent SettledOnStart(int64_t side, int64_t) { return {-side, side}; }
Extent FromEnd(int64_t side, int64_t t) { return {side - std::min(side, t), side + t}; }
Extent SettledOnEnd(int64_t side, int64_t) { return {0, 2 * side}; }
Extent AcrossAndOne(int64_t side, int64_t) { return {0, side + 1}; }

enum class Axis : uint8_t { kX, kY };

struct Fraction {
  int64_t num, den;
};

// The shape at frame i is a box with round corners (an ellipse where the
// corners span it) whose extent along each axis has travelled t = i ceil(L /
// S). It grows with corners as large as the picture; once the travel along
// `settles_by` passes that side it settles, corners shrinking to nothing.
struct EllipseRule {
  int32_t effect;  // its number in the catalogue
  ExtentRule x, y;
  ExtentRule settled_x = nullptr, settled_y = nullptr;  // none: never settles
  Axis settles_by = Axis::kX;
  bool inward = false;        // the picture outside a shrinking ellipse, from frame 0 on
  bool one_row_more = false;  // measured on H + 1 rows
  Fraction lasts;             // the last frame shown: the first i > lasts S
};

constexpr EllipseRule kEllipses[] = {
    {.effect = 71, .x = Centred, .y = Centred, .lasts = {2, 3}},                  // "Ellipse Out"
    {.effect = 72, .x = Centred, .y = Centred, .inward = true, .lasts = {2, 3}},  // "Ellipse In"
    {.effect = 73,  // "Ellipse From Left"
     .x = FromStart,
     .y = AcrossAndOne,
     .settled_x = SettledOnStart,
     .settled_y = AcrossAndOne,
     .lasts = {3, 2}},
    {.effect = 74,  // "Ellipse From Right"
     .x = FromEnd,
     .y = AcrossAndOne,
     .settled_x = SettledOnEnd,
     .settled_y = AcrossAndOne,
     .lasts = {3, 2}},
    {.effect = 75,  // "Ellipse From Up"
     .x = AcrossAndOne,
     .y = FromStart,
     .settled_x = AcrossAndOne,
     .settled_y = SettledOnStart,
     .settles_by = Axis::kY,
     .one_row_more = true,
     .lasts = {3, 2}},
    {.effect = 76,  // "Ellipse From Bottom": the width decides when it settles
     .x = AcrossAndOne,
     .y = FromEnd,
     .settled_x = AcrossAndOne,
     .settled_y = SettledOnEnd,
     .lasts = {3, 2}},
};

constexpr int32_t kFirstEllipse = 71;

const EllipseRule* Ellipse(int32_t variant) {
  if (variant < 1 || variant > static_cast<int32_t>(std::size(kEllipses))) return nullptr;
  return &kEllipses[variant - 1];
}

// --- Polygons ----------------------------------------------------------------

// A coordinate along one axis of side L: 0, L or the centre L div 2, plus
// or less the distance t the frame's travel has reached along that axis.
enum class From : uint8_t { kZero, kSide, kCentre };
struct Coord {
  From from;
  int8_t t;
};
constexpr Coord k0{From::kZero, 0};
constexpr Coord kL{From::kSide, 0};
constexpr Coord kC{From::kCentre, 0};
constexpr Coord kT{From::kZero, +1};
constexpr Coord kLLessT{From::kSide, -1};
constexpr Coord kCLessT{From::kCentre, -1};
constexpr Coord kCAndT{From::kCentre, +1};

struct Vertex {
  Coord x, y;
};
constexpr Vertex kTopLeft{k0, k0};
constexpr Vertex kTopRight{kL, k0};
constexpr Vertex kBottomRight{kL, kL};
constexpr Vertex kBottomLeft{k0, kL};
constexpr Vertex kMiddle{kC, kC};

struct TriangleRule {
  Vertex a, b, c;
};
// A corner and the points t down (or up) and t across from it.
constexpr TriangleRule kTopLeftCorner{kTopLeft, {k0, kT}, {kT, k0}};
constexpr TriangleRule kTopRightCorner{kTopRight, {kL, kT}, {kLLessT, k0}};
constexpr TriangleRule kBottomRightCorner{kBottomRight, {kL, kLLessT}, {kLLessT, kL}};
constexpr TriangleRule kBottomLeftCorner{kBottomLeft, {k0, kLLessT}, {kT, kL}};

// The travel t along an axis of side L at frame i, in phase j of the shape.
using Travel = int64_t (*)(int64_t side, int64_t i, const RevealSize& size, int32_t j);

// ceil(L i / S), or twice that distance.
int64_t Run(int64_t side, int64_t i, const RevealSize& size, int32_t) {
  return CeilDiv(side * i, size.steps);
}
int64_t DoubleRun(int64_t side, int64_t i, const RevealSize& size, int32_t) {
  return CeilDiv(2 * side * i, size.steps);
}
// The clocks' hand: a side in a quarter of S, phase j starting at its
// quarter: ceil(L (4 i - j S) / S).
int64_t Hand(int64_t side, int64_t i, const RevealSize& size, int32_t j) {
  return CeilDiv(side * (4 * i - j * int64_t{size.steps}), size.steps);
}
// The quarter clocks' hand runs along two edges, W + H in S steps: the
// distance it has swept, and how far it has gone past the corner after the
// first edge (the other side than L).
int64_t WidthAndHeight(const RevealSize& size) { return int64_t{size.width} + size.height; }
int64_t Swept(int64_t, int64_t i, const RevealSize& size, int32_t) {
  return CeilDiv(i * WidthAndHeight(size), size.steps);
}
int64_t PastCorner(int64_t side, int64_t i, const RevealSize& size, int32_t) {
  const int64_t first_edge = WidthAndHeight(size) - side;
  return CeilDiv(i * WidthAndHeight(size) - first_edge * size.steps, size.steps);
}

// Whether phase j of a shape still holds at frame i.
using Until = bool (*)(int64_t i, const RevealSize& size, int32_t j);

// Phase j of the clocks lasts its quarter of S: 4 i <= (j + 1) S.
bool InQuarter(int64_t i, const RevealSize& size, int32_t j) {
  return 4 * i <= (j + 1) * int64_t{size.steps};
}
// The quarter clocks: while the hand is on its first edge, then for the
// frame in which it turns the corner.
bool SweptWithinWidth(int64_t i, const RevealSize& size, int32_t j) {
  return Swept(0, i, size, j) <= size.width;
}
bool SweptWithinHeight(int64_t i, const RevealSize& size, int32_t j) {
  return Swept(0, i, size, j) <= size.height;
}
bool LastSweptWithinWidth(int64_t i, const RevealSize& size, int32_t j) {
  return Swept(0, i - 1, size, j) <= size.width;
}
bool LastSweptWithinHeight(int64_t i, const RevealSize& size, int32_t j) {
  return Swept(0, i - 1, size, j) <= size.height;
}

// The triangles of a phase; a phase lasts while `until` holds (the last
// one, without, for good).
struct PolygonPhase {
  Until until = nullptr;
  Travel travel = Run;
  UpTo<TriangleRule, 4> triangles;
};

// "Chaos Star": turns a radian per frame; both outer points sit about (cx, cx).
std::vector<Triangle> ChaosStar(int64_t i, RevealSize size) {
  const int64_t cx = size.width / 2, cy = size.height / 2;
  const double r = static_cast<double>(i);
  const double h = size.height, w = size.width, s = size.steps;
  const double quarter = std::numbers::pi / 2;
  const auto outer = [&](double angle) {
    return P(cx + RoundHalfEven(std::cos(angle) * r * h / s),
             cx + RoundHalfEven(std::sin(angle) * r * w / s));
  };
  return {{P(cx, cy), outer(r), outer(r + quarter)}};
}

// "Triangles": 49 growing triangles on a 6 x 6 grid, and one more at the
// corner.
std::vector<Triangle> TriangleGrid(int64_t i, RevealSize size) {
  const int64_t W = size.width, H = size.height;
  const int64_t half = CeilDiv(size.steps, 2);
  const int64_t m = CeilDiv(W * i, 3 * half), n = CeilDiv(H * i, 3 * half);
  std::vector<Triangle> out{{P(0, 0), P(0, n), P(m, 0)}};
  for (int64_t j = 0; j <= 6; ++j) {
    for (int64_t k = 0; k <= 6; ++k) {
      const int64_t x = W * j / 6, y = H * k / 6;
      out.push_back({P(x, y), P(x, y + n), P(x + m, y)});
    }
  }
  return out;
}

struct PolygonRule {
  int32_t effect;  // its number in the catalogue
  UpTo<PolygonPhase, 4> phases;
  // A shape worked out whole, where phases do not describe it.
  std::vector<Triangle> (*shape)(int64_t i, RevealSize size) = nullptr;
  bool one_triangle_moved = false;  // every triangle the first one, moved
  bool jumps_to_end = false;        // once past half way, straight to frame S + 1
};

constexpr PolygonRule kPolygons[] = {
    // "Diagonal Unfold From Up Left", "... Up Right", "... Bottom Right", "... Bottom Left"
    {.effect = 77, .phases = {{.travel = DoubleRun, .triangles = {kTopLeftCorner}}}},
    {.effect = 78, .phases = {{.travel = DoubleRun, .triangles = {kTopRightCorner}}}},
    {.effect = 79, .phases = {{.travel = DoubleRun, .triangles = {kBottomRightCorner}}}},
    {.effect = 80, .phases = {{.travel = DoubleRun, .triangles = {kBottomLeftCorner}}}},
    // "Propeller Clockwise", "Propeller Counter-Clockwise": a blade from each
    // corner to the middle, its tip running along the edge
    {.effect = 81,
     .phases = {{.triangles = {{kTopLeft, kMiddle, {kT, k0}},
                               {kBottomLeft, kMiddle, {k0, kLLessT}},
                               {kBottomRight, kMiddle, {kLLessT, kL}},
                               {kTopRight, kMiddle, {kL, kT}}}}}},
    {.effect = 82,
     .phases = {{.triangles = {{kTopRight, kMiddle, {kLLessT, k0}},
                               {kTopLeft, kMiddle, {k0, kT}},
                               {kBottomLeft, kMiddle, {kT, kL}},
                               {kBottomRight, kMiddle, {kL, kLLessT}}}}}},
    // "Clock", "Clock Counter-Clockwise": one hand from the middle, an edge
    // in each quarter of S
    {.effect = 83,
     .phases = {{.until = InQuarter, .travel = Hand, .triangles = {{kTopLeft, kMiddle, {kT, k0}}}},
                {.until = InQuarter, .travel = Hand, .triangles = {{kTopRight, kMiddle, {kL, kT}}}},
                {.until = InQuarter,
                 .travel = Hand,
                 .triangles = {{kBottomRight, kMiddle, {kLLessT, kL}}}},
                {.travel = Hand, .triangles = {{kBottomLeft, kMiddle, {k0, kLLessT}}}}}},
    {.effect = 84,
     .phases = {{.until = InQuarter, .travel = Hand, .triangles = {{kTopLeft, kMiddle, {k0, kT}}}},
                {.until = InQuarter,
                 .travel = Hand,
                 .triangles = {{kBottomLeft, kMiddle, {kT, kL}}}},
                {.until = InQuarter,
                 .travel = Hand,
                 .triangles = {{kBottomRight, kMiddle, {kL, kLLessT}}}},
                {.travel = Hand, .triangles = {{kTopRight, kMiddle, {kLLessT, k0}}}}}},
    {.effect = 85, .shape = ChaosStar},  // "Chaos Star"
    // "Window Washer"
    {.effect = 86,
     .phases = {{.triangles = {{kTopLeft, kBottomLeft, {kT, kLLessT}},
                               {kBottomRight, kTopRight, {kLLessT, kT}}}}}},
    {.effect = 87, .shape = TriangleGrid, .one_triangle_moved = true, .jumps_to_end = true},
    // The quarter clocks: a hand about a corner sweeps the first edge, is a
    // whole triangle for the frame it turns the next corner, then sweeps on.
    // "Quarter Clock To Bottom Right"
    {.effect = 88,
     .phases = {{.until = SweptWithinWidth,
                 .travel = Swept,
                 .triangles = {{kTopLeft, kBottomLeft, {kT, k0}}}},
                {.until = LastSweptWithinWidth, .triangles = {{kTopLeft, kBottomLeft, kTopRight}}},
                {.travel = PastCorner, .triangles = {{kTopRight, kBottomLeft, {kL, kT}}}}}},
    // "Quarter Clock To Up Left" about the bottom-left corner
    {.effect = 89,
     .phases = {{.until = SweptWithinHeight,
                 .travel = Swept,
                 .triangles = {{kBottomRight, kBottomLeft, {kL, kLLessT}}}},
                {.until = LastSweptWithinHeight,
                 .triangles = {{kBottomLeft, kBottomRight, kTopRight}}},
                {.travel = PastCorner, .triangles = {{kTopRight, kBottomLeft, {kLLessT, k0}}}}}},
    // "Quarter Clock To Up Left" about the top-right corner
    {.effect = 90,
     .phases = {{.until = SweptWithinWidth,
                 .travel = Swept,
                 .triangles = {{kBottomRight, kTopRight, {kLLessT, kL}}}},
                {.until = LastSweptWithinWidth,
                 .triangles = {{kBottomRight, kTopRight, kBottomLeft}}},
                {.travel = PastCorner, .triangles = {{kBottomLeft, kTopRight, {k0, kLLessT}}}}}},
    // "Quarter Clock To Bottom Left"
    {.effect = 91,
     .phases = {{.until = SweptWithinHeight,
                 .travel = Swept,
                 .triangles = {{kTopLeft, kTopRight, {k0, kT}}}},
                {.until = LastSweptWithinHeight, .triangles = {{kTopRight, kTopLeft, kBottomLeft}}},
                {.travel = PastCorner, .triangles = {{kBottomLeft, kTopRight, {kT, kL}}}}}},
    // "Diamond In", "Diamond Out"
    {.effect = 92,
     .phases = {{.triangles = {kTopLeftCorner, kTopRightCorner, kBottomRightCorner,
                               kBottomLeftCorner}}}},
    {.effect = 93,
     .phases = {{.triangles = {{kMiddle, {kC, kCLessT}, {kCLessT, kC}},
                               {kMiddle, {kC, kCLessT}, {kCAndT, kC}},
                               {kMiddle, {kC, kCAndT}, {kCAndT, kC}},
                               {kMiddle, {kC, kCAndT}, {kCLessT, kC}}}}}},
    // "Diagonal Unfold From Corners 1", "... 2"
    {.effect = 94, .phases = {{.triangles = {kTopLeftCorner, kBottomRightCorner}}}},
    {.effect = 95, .phases = {{.triangles = {kTopRightCorner, kBottomLeftCorner}}}},
};

constexpr int32_t kFirstPolygon = 77;

template <typename Rule, size_t N>
constexpr bool RowsInOrder(const Rule (&rows)[N], int32_t first) {
  for (size_t k = 0; k < N; ++k) {
    if (rows[k].effect != first + static_cast<int32_t>(k)) return false;
  }
  return true;
}
static_assert(RowsInOrder(kEllipses, kFirstEllipse) && RowsInOrder(kPolygons, kFirstPolygon));

const PolygonRule* Polygon(int32_t variant) {
  if (variant < 1 || variant > static_cast<int32_t>(std::size(kPolygons))) return nullptr;
  return &kPolygons[variant - 1];
}

int64_t At(Coord c, int64_t side, int64_t t) {
  const int64_t from[] = {0, side, side / 2};  // by From
  return from[static_cast<size_t>(c.from)] + c.t * t;
}

}  // namespace

std::optional<Region> EllipseShape(int32_t variant, int64_t i, RevealSize size) {
  const EllipseRule* e = Ellipse(variant);
  if (e == nullptr || (i == 0 && !e->inward)) return std::nullopt;
  const int64_t S = size.steps;
  const int64_t W = size.width, H = int64_t{size.height} + (e->one_row_more ? 1 : 0);
  // "Ellipse In" shrinks: round(S / 1.5 - i), never a tie.
  const int64_t f = e->inward ? FloorDiv(4 * S - 6 * i + 3, 6) : i;
  const int64_t tx = f * CeilDiv(W, S), ty = f * CeilDiv(H, S);
  // Once settled its corners shrink from `extent` to nothing:
  // max(0, extent - ceil((i - 0.9 S) * (extent / S) * 2)).
  const auto fading = [&](int64_t extent) {
    return std::max<int64_t>(0, extent - CeilDiv((10 * i - 9 * S) * extent, 5 * S));
  };
  const bool settled = e->settled_x != nullptr && (e->settles_by == Axis::kX ? tx > W : ty > H);
  if (settled) {
    const Extent x = e->settled_x(W, tx), y = e->settled_y(H, ty);
    return RoundRect(x.lo, y.lo, x.hi, y.hi, fading(W), fading(H));
  }
  const Extent x = e->x(W, tx), y = e->y(H, ty);
  if (e->inward) {
    return RoundRect(x.lo, y.lo, x.hi, y.hi, W, H) ^ Region(Rect{0, 0, size.width, size.height});
  }
  return RoundRect(x.lo, y.lo, x.hi, y.hi, W, H);
}

bool EllipseDone(int32_t variant, int64_t i, int32_t steps) {
  const EllipseRule* e = Ellipse(variant);
  return e == nullptr || i * e->lasts.den > e->lasts.num * int64_t{steps};
}

int64_t PolygonFrame(int32_t variant, int64_t i, int32_t steps) {
  const PolygonRule* p = Polygon(variant);
  if (p != nullptr && p->jumps_to_end && i > CeilDiv(steps, 2)) return int64_t{steps} + 1;
  return i;
}

std::vector<Triangle> PolygonTriangles(int32_t variant, int64_t i, RevealSize size) {
  const PolygonRule* p = Polygon(variant);
  if (p == nullptr) return {};
  if (p->shape != nullptr) return p->shape(i, size);
  for (int32_t j = 0; j < static_cast<int32_t>(p->phases.size()); ++j) {
    const PolygonPhase& phase = p->phases[static_cast<size_t>(j)];
    if (phase.until != nullptr && !phase.until(i, size, j)) continue;
    const int64_t W = size.width, H = size.height;
    const int64_t tx = phase.travel(W, i, size, j), ty = phase.travel(H, i, size, j);
    const auto at = [&](Vertex v) { return P(At(v.x, W, tx), At(v.y, H, ty)); };
    std::vector<Triangle> out;
    for (const TriangleRule& t : phase.triangles) out.push_back({at(t.a), at(t.b), at(t.c)});
    return out;
  }
  return {};
}

Region PolygonShape(int32_t variant, int64_t i, RevealSize size, SpanUnion& spans) {
  const std::vector<Triangle> triangles = PolygonTriangles(variant, i, size);
  const PolygonRule* p = Polygon(variant);
  if (p != nullptr && p->one_triangle_moved && !triangles.empty()) {
    // One triangle repeated many times: rasterise it once and move its spans
    // (the pixel-centre rule is exact under whole-pixel moves).
    const Triangle& base = triangles.front();
    const std::vector<Span> shape = RasterPolygon(base, FillRule::kWinding);
    for (const Triangle& t : triangles) spans.Add(shape, t[0].x - base[0].x, t[0].y - base[0].y);
  } else {
    for (const Triangle& t : triangles) spans.Add(RasterPolygon(t, FillRule::kWinding));
  }
  return spans.Take();
}

}  // namespace lf
