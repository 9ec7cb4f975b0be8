#pragma once
// Filling sequences of convex shapes (rectangles, ellipses in a box, convex
// polygons) where later shapes cover earlier ones, as a painter would.
//
// A pixel belongs to a shape when its centre (x + 0.5, y + 0.5) lies inside,
// with the left and top edges inclusive and the right and bottom exclusive,
// so that shapes sharing an edge tile without gaps or double coverage.

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/color.h"
#include "gfx/rect.h"

namespace lf {

struct PointF {
  double x = 0;
  double y = 0;
};

struct ConvexShape {
  enum class Kind : uint8_t { kRect, kEllipse, kPolygon };

  Kind kind = Kind::kRect;
  // The rectangle, or the box the ellipse is inscribed in.
  Rect box;
  std::array<PointF, 4> points{};
  int32_t point_count = 0;
  Color32 color = 0;

  static ConvexShape Rectangle(Rect r, Color32 c);
  static ConvexShape Ellipse(Rect box, Color32 c);
  // Three or four corners in order around the shape.
  static ConvexShape Polygon(std::initializer_list<PointF> corners, Color32 c);

  // The pixels [left, right) of row y that the shape covers; false when none.
  bool SpanAt(int32_t y, int32_t& left, int32_t& right) const;
};

// Paints `shapes` in order into `target`, clipped to it. Each pixel is written
// once, with the colour of the last shape that covers it.
void FillShapes(Bitmap32& target, const std::vector<ConvexShape>& shapes);

// The same result, painting every shape in full one after another.
void FillShapesReference(Bitmap32& target, const std::vector<ConvexShape>& shapes);

}  // namespace lf
