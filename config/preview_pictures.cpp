/*
 * Draws the two preview pictures from tables of flat shapes laid out in a 119 x 95 design space.
 * Paint fills a vertical sky gradient, then scales each shape's coordinates to the target size.
 * Rectangles are filled directly; ellipses and triangles go through the raster span functions,
 * clipped by FillSpans. DrawPreviewPicture paints at a multiple of the requested size and averages
 * it back down with AverageBlocks, so edges come out smoothed.
 */
#include "config/preview_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "gfx/raster.h"
#include "gfx/resample.h"

namespace lf {
namespace {

// Alpha is fixed at 255, so every colour built here is opaque.
constexpr Color32 Rgb(uint32_t r, uint32_t g, uint32_t b) { return Argb(255, r, g, b); }

// One flat shape of a picture, in design units (the 119 x 95 picture).
struct Shape {
  // Paint reads v[0..3] as a box for every kind, but uses that box only for rectangles and
  // ellipses.
  enum class Kind : uint8_t { kRect, kEllipse, kPolygon };
  Kind kind;
  // A rectangle or the box of an ellipse: left, top, right, bottom. A
  // polygon: x and y of `corners` corners.
  std::array<double, 8> v;
  // The number of valid x, y pairs in v for a polygon, and 0 otherwise. v has room for four pairs,
  // which matches the four-point buffer in Paint.
  int32_t corners;
  Color32 color;
};

constexpr Shape Box(double l, double t, double r, double b, Color32 c) {
  return {Shape::Kind::kRect, {l, t, r, b}, 0, c};
}
constexpr Shape Oval(double l, double t, double r, double b, Color32 c) {
  return {Shape::Kind::kEllipse, {l, t, r, b}, 0, c};
}
// The corner pairs fill v[0..5], and the last two slots stay zero.
constexpr Shape Triangle(double x0, double y0, double x1, double y1, double x2, double y2, Color32 c) {
  return {Shape::Kind::kPolygon, {x0, y0, x1, y1, x2, y2}, 3, c};
}
// A star: a dot one and a half units across.
constexpr Shape Star(double x, double y) { return Oval(x, y, x + 1.5, y + 1.5, Rgb(255, 248, 214)); }

// Shapes later in the list cover earlier ones; for example, the sun's inner disk is painted over
// its pale halo.
struct Design {
  Color32 sky_top;
  Color32 sky_bottom;
  std::span<const Shape> shapes;  // painted in order over the sky
};

// A sunny day: blue sky, sun, clouds, green hills with a tree and a house.
constexpr Shape kDayShapes[] = {
    Oval(73, 6, 107, 40, Rgb(255, 234, 150)),
    Oval(79, 12, 101, 34, Rgb(255, 204, 40)),
    Oval(10, 17, 32, 27, Rgb(250, 251, 253)),
    Oval(18, 10, 38, 25, Rgb(250, 251, 253)),
    Oval(29, 15, 49, 27, Rgb(250, 251, 253)),
    Oval(52, 30, 64, 37, Rgb(236, 242, 250)),
    Oval(57, 27, 71, 36, Rgb(236, 242, 250)),
    Oval(-30, 52, 80, 132, Rgb(132, 196, 98)),
    Oval(38, 60, 160, 140, Rgb(76, 162, 74)),
    Oval(-20, 80, 140, 124, Rgb(54, 138, 58)),
    Box(21, 52, 25, 68, Rgb(112, 76, 42)),
    Oval(13, 37, 33, 57, Rgb(34, 110, 46)),
    Box(84, 58, 101, 73, Rgb(242, 234, 216)),
    Triangle(80, 59, 92.5, 48, 105, 59, Rgb(198, 62, 46)),
    Box(90, 64, 95, 73, Rgb(122, 82, 50)),
    Box(86, 61, 89, 64, Rgb(120, 170, 220)),
    Box(97, 61, 100, 64, Rgb(120, 170, 220)),
};

// A moonlit night: dark sky with stars, the moon, mountains and the sea
// with the moon's reflection.
constexpr Shape kNightShapes[] = {
    Star(7, 9),   Star(20, 27),  Star(34, 7),   Star(49, 19), Star(61, 5),
    Star(70, 29), Star(111, 8),  Star(104, 39), Star(43, 37), Star(10, 40),
    Star(3, 30),   Star(113, 55),
    Oval(76, 8, 102, 34, Rgb(250, 242, 204)),
    Oval(83, 14, 90, 21, Rgb(226, 216, 176)),
    Oval(92, 23, 98, 29, Rgb(226, 216, 176)),
    Oval(84, 26, 88, 30, Rgb(232, 222, 184)),
    Triangle(-12, 71, 27, 33, 66, 71, Rgb(56, 44, 100)),
    Triangle(38, 71, 80, 42, 132, 71, Rgb(36, 28, 74)),
    Box(0, 70, 119, 95, Rgb(16, 32, 80)),
    Box(0, 70, 119, 72, Rgb(28, 48, 104)),
    Oval(78, 74, 100, 77, Rgb(214, 206, 166)),
    Oval(82, 80, 96, 83, Rgb(170, 166, 142)),
    Oval(85, 86, 93, 88, Rgb(124, 126, 128)),
};

// Indexed by PreviewPicture, so kFirst is the day and kSecond the night; this row order must match
// the enum.
constexpr Design kDesigns[] = {
    {Rgb(62, 130, 222), Rgb(178, 220, 250), kDayShapes},
    {Rgb(10, 14, 44), Rgb(76, 46, 114), kNightShapes},
};

// Spans that lie outside the bitmap are dropped, and spans that lie partly outside are clipped,
// since shapes such as the hill at x = -30 reach past the edges. x1 is exclusive.
void FillSpans(Bitmap32& target, const std::vector<Span>& spans, Color32 color) {
  for (const Span& s : spans) {
    if (s.y < 0 || s.y >= target.height()) continue;
    const int32_t x0 = std::max(s.x0, 0), x1 = std::min(s.x1, target.width());
    Color32* row = target.row(s.y);
    for (int32_t x = x0; x < x1; ++x) row[x] = color;
  }
}

Color32 Between(Color32 a, Color32 b, double t) {
  const auto channel = [t](uint32_t p, uint32_t q) {
    return static_cast<uint32_t>(std::lround(p + (static_cast<double>(q) - p) * t));
  };
  return Rgb(channel(RedOf(a), RedOf(b)), channel(GreenOf(a), GreenOf(b)), channel(BlueOf(a), BlueOf(b)));
}

void Paint(Bitmap32& target, const Design& design) {
  const int32_t w = target.width(), h = target.height();
  for (int32_t y = 0; y < h; ++y) {
    // Samples at pixel centres: with h = 380, the first row uses t = 0.5/380 and the last
    // 379.5/380, so neither end colour appears exactly.
    const Color32 c = Between(design.sky_top, design.sky_bottom, (y + 0.5) / h);
    Color32* row = target.row(y);
    for (int32_t x = 0; x < w; ++x) row[x] = c;
  }
  // The x and y scales are separate, so a frame whose aspect differs from 119:95 stretches the
  // design. For example, width 476 gives sx = 4, and a corner at x = 92.5 lands at 370.
  const double sx = static_cast<double>(w) / kPreviewPictureWidth;
  const double sy = static_cast<double>(h) / kPreviewPictureHeight;
  const auto px = [sx](double v) { return static_cast<int32_t>(std::lround(v * sx)); };
  const auto py = [sy](double v) { return static_cast<int32_t>(std::lround(v * sy)); };
  for (const Shape& s : design.shapes) {
    const Rect box{px(s.v[0]), py(s.v[1]), px(s.v[2]), py(s.v[3])};
    switch (s.kind) {
      case Shape::Kind::kRect:
        target.FillRect(box, s.color);
        break;
      case Shape::Kind::kEllipse:
        // An ellipse is a rounded rectangle whose corner size is the box's full width and height.
        FillSpans(target, RasterRoundRect(box, box.width(), box.height()), s.color);
        break;
      case Shape::Kind::kPolygon: {
        // A fixed buffer of four points; only the first `corners` are passed on.
        std::array<Point, 4> points{};
        for (int32_t i = 0; i < s.corners; ++i) points[i] = Point{px(s.v[2 * i]), py(s.v[2 * i + 1])};
        FillSpans(target, RasterPolygon(std::span<const Point>(points.data(), s.corners), FillRule::kWinding),
                  s.color);
        break;
      }
    }
  }
}

}  // namespace

Bitmap32 DrawPreviewPicture(PreviewPicture which, int32_t width, int32_t height) {
  // Non-positive sizes return before any shift, so width << k never shifts a negative value.
  if (width <= 0 || height <= 0) return Bitmap32();
  // Drawn larger and averaged down, for smooth edges; large frames need less.
  const int k = width > 300 ? 1 : 2;
  Bitmap32 large(width << k, height << k);
  // `which` is cast to an index into kDesigns.
  Paint(large, kDesigns[static_cast<size_t>(which)]);
  return AverageBlocks(large, large.bounds(), k, k);
}

}  // namespace lf
