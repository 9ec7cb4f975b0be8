/*
 * Builds each two-colour gradient as a list of convex shapes painted in order, so later shapes
 * cover earlier ones. GradientShapes looks the code up in kGradientCodes and runs its maker. Each
 * maker appends shapes coloured by GradientStepColor, which interpolates each channel with the
 * rounded integer division of MulDiv. FillGradient paints those shapes into a work bitmap the size
 * of the area, then copies that bitmap into the target in one step.
 */
#include "slideshow/gradient.h"

#include <cmath>
#include <limits>

namespace lf {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t n = int64_t{a} * b;
  int64_t d = c;
  // Moves the divisor's sign onto the numerator, so the rounding below depends only on the sign of
  // n.
  if (d < 0) n = -n, d = -d;
  // With d positive, adding or subtracting half of d before truncating rounds half away from zero:
  // MulDiv(1, 3, 2) is (3 + 1) / 2 = 2, and MulDiv(-1, 3, 2) is (-3 - 1) / 2 = -2.
  const int64_t q = n >= 0 ? (n + d / 2) / d : (n - d / 2) / d;
  if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(q);
}

uint8_t GradientCodeForStyle(int32_t style) {
  // An out-of-range style falls back to index 0 instead of reading outside the table.
  if (style < 0 || style >= static_cast<int32_t>(kGradientStyleMap.size())) style = 0;
  return kGradientStyleMap[static_cast<size_t>(style)];
}

Color32 GradientStepColor(GdiColor color1, GdiColor color2, int32_t i, int32_t steps) {
  const auto c1 = static_cast<uint32_t>(color1), c2 = static_cast<uint32_t>(color2);
  auto channel = [&](int shift) -> uint32_t {
    const auto v1 = static_cast<int32_t>((c1 >> shift) & 0xFF);
    const auto v2 = static_cast<int32_t>((c2 >> shift) & 0xFF);
    // A single-row or single-column mirror has no steps to spread over.
    const int32_t delta = steps > 0 ? MulDiv(i, v2 - v1, steps) : 0;
    // For 0 ≤ i ≤ steps, delta stays between 0 and v2 − v1, so v1 + delta is already a byte. For
    // example, v1 = 0, v2 = 255, i = 128 and steps = 255 give MulDiv(128, 255, 255) = 128.
    return static_cast<uint32_t>(v1 + delta) & 0xFF;
  };
  return Argb(255, channel(0), channel(8), channel(16));
}

namespace {

using Shapes = std::vector<ConvexShape>;

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// 256 vertical strips, strip i spanning [i·w/256, (i+1)·w/256) rounded. Neighbours share an edge,
// so the strips tile the width exactly. When w < 256 many strips are empty: with w = 100, strip 2
// is [1, 1). Steps run 0..255 of 255, so the last strip is exactly colour 2.
void Horizontal(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  for (int32_t i = 0; i <= 255; ++i) {
    out.push_back(ConvexShape::Rectangle({MulDiv(i, w, 256), 0, MulDiv(i + 1, w, 256), h},
                                         GradientStepColor(c1, c2, i, 255)));
  }
}

// The same as Horizontal, over rows instead of columns.
void Vertical(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  for (int32_t i = 0; i <= 255; ++i) {
    out.push_back(ConvexShape::Rectangle({0, MulDiv(i, h, 256), w, MulDiv(i + 1, h, 256)},
                                         GradientStepColor(c1, c2, i, 255)));
  }
}

// x1 + x2 stays w + 4 at every step, so the ellipses share one centre and shrink by dx per side.
// The box shrinks before each ellipse is added, so even the first ellipse is inside the starting
// box, which reaches a quarter beyond each side. Steps run over 155, so the last ellipse is colour
// 2.
void Elliptic(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  const double fw = w, fh = h;
  double x1 = -fw / 4, x2 = fw + fw / 4 + 4, y1 = -fh / 4, y2 = fh + fh / 4 + 4;
  const double dx = (fw / 4 + fw / 2) / 155, dy = (fh / 4 + fh / 2) / 155;
  for (int32_t i = 0; i <= 155; ++i) {
    x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
    out.push_back(ConvexShape::Ellipse({Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)},
                                       GradientStepColor(c1, c2, i, 155)));
  }
}

// Concentric rectangles: the first is the whole area in colour 1, and each later one is inset by
// w/510 and h/510 per side. Trunc rounds toward zero, so with w = 510 the second box spans [1,
// 509).
void Rectangular(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  double x1 = 0, x2 = w, y1 = 0, y2 = h;
  const double dx = static_cast<double>(w) / 2 / 255, dy = static_cast<double>(h) / 2 / 255;
  for (int32_t i = 0; i <= 255; ++i) {
    out.push_back(ConvexShape::Rectangle({Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)},
                                         GradientStepColor(c1, c2, i, 255)));
    x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
  }
}

// Rows i and h−1−i share step i of half. For h = 4, half is 2: rows 0 and 3 take step 0, and rows
// 1 and 2 take step 1. Then i = 2 paints rows 2 and 1 again in colour 2, which covers them.
void VerticalMirror(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  const int32_t half = h / 2;
  for (int32_t i = 0; i <= half; ++i) {
    const Color32 c = GradientStepColor(c1, c2, i, half);
    out.push_back(ConvexShape::Rectangle({0, i, w, i + 1}, c));
    out.push_back(ConvexShape::Rectangle({0, h - 1 - i, w, h - i}, c));
  }
}

void HorizontalMirror(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  const int32_t half = w / 2;
  for (int32_t i = 0; i <= half; ++i) {
    const Color32 c = GradientStepColor(c1, c2, i, half);
    out.push_back(ConvexShape::Rectangle({i, 0, i + 1, h}, c));
    out.push_back(ConvexShape::Rectangle({w - 1 - i, 0, w - i, h}, c));
  }
}

// For each step, four triangles run from the integer centre to the matching slice of each side,
// all in the same colour. The left and top sides advance from the top-left corner, and the right
// and bottom sides advance from the bottom-right corner.
void Fans(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  const PointF c{static_cast<double>(w / 2), static_cast<double>(h / 2)};
  const double fw = w, fh = h;
  for (int32_t i = 0; i <= 255; ++i) {
    const double xa = MulDiv(i, w, 255), xb = MulDiv(i + 1, w, 255);
    const double ya = MulDiv(i, h, 255), yb = MulDiv(i + 1, h, 255);
    const Color32 col = GradientStepColor(c1, c2, i, 255);
    out.push_back(ConvexShape::Polygon({c, {0, ya}, {0, yb}}, col));
    out.push_back(ConvexShape::Polygon({c, {fw, fh - ya}, {fw, fh - yb}}, col));
    out.push_back(ConvexShape::Polygon({c, {xa, 0}, {xb, 0}}, col));
    out.push_back(ConvexShape::Polygon({c, {fw - xa, fh}, {fw - xb, fh}}, col));
  }
}

// Two corners stay fixed at (0, h) and (w, 0). The other two move from (0, 0) and (w, h) toward
// the centre, so each later quadrilateral is a thinner band along that diagonal.
void Diagonal(Shapes& out, GdiColor c1, GdiColor c2, int32_t w, int32_t h) {
  const double fw = w, fh = h;
  for (int32_t i = 0; i <= 255; ++i) {
    const double xa = MulDiv(i, w / 2, 255), ya = MulDiv(i, h / 2, 255);
    out.push_back(ConvexShape::Polygon({{xa, ya}, {0, fh}, {fw - xa, fh - ya}, {fw, 0}},
                                       GradientStepColor(c1, c2, i, 255)));
  }
}

}  // namespace

// Every value in kGradientStyleMap appears here. Codes absent from this table make GradientShapes
// return no shapes.
const std::array<GradientCode, 8> kGradientCodes = {{
    {0, "horizontal", Horizontal},
    {1, "vertical", Vertical},
    {2, "elliptic", Elliptic},
    {3, "rectangular", Rectangular},
    {4, "vertical mirror", VerticalMirror},
    {5, "horizontal mirror", HorizontalMirror},
    {10, "fans", Fans},
    {12, "diagonal", Diagonal},
}};

std::vector<ConvexShape> GradientShapes(uint8_t code, GdiColor color1, GdiColor color2,
                                        int32_t width, int32_t height) {
  Shapes out;
  for (const GradientCode& m : kGradientCodes) {
    // The codes in the table are distinct, so at most one maker runs.
    if (m.code == code) m.make(out, color1, color2, width, height);
  }
  return out;
}

void FillGradient(Bitmap32& target, uint8_t code, GdiColor color1, GdiColor color2, Rect rect) {
  const int32_t w = rect.right, h = rect.bottom;
  if (w <= 0 || h <= 0) return;
  // Drawn into a private bitmap first so the target is never seen half painted.
  // It starts as colour 1: on tiny areas the ellipses can miss a corner.
  Bitmap32 work(w, h);
  const std::vector<ConvexShape> shapes = GradientShapes(code, color1, color2, w, h);
  // Step 0 of 1 is colour 1 itself. An empty list means the code is unknown, and the area ends
  // black.
  work.Fill(shapes.empty() ? kBlack32 : GradientStepColor(color1, color2, 0, 1));
  FillShapes(work, shapes);
  target.CopyRect(work, work.bounds(), 0, 0);
}

}  // namespace lf
