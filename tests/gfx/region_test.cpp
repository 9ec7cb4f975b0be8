/*
 * Checks Region by rasterising shapes and combinations into grids over a fixed window. Each grid
 * is compared with a per-pixel reference taken from InRoundRect, InPolygon or plain boolean logic.
 * Random rectangles, ellipses, rounded rectangles and polygons are generated with their
 * references. Set operations are checked against the matching logic, along with BoundingBox and
 * Area. Further cases cover ellipse shape, corner clamping, empty and mirrored boxes, fill rules
 * and very large coordinates. CopyInRegion and CopyRectInRegion must copy exactly the pixels
 * inside the region.
 */
#include "gfx/region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace lf {
namespace {

using Membership = std::function<bool(int32_t, int32_t)>;
using Grid = std::vector<char>;

// It spans -12 to 69 on both axes, which takes in every random coordinate (-8 to 63) with room to
// spare.
const Rect kWindow{-12, -12, 70, 70};

// Gives the row-major index of (x, y) within window; the caller must keep the point inside it.
size_t Cell(Rect window, int32_t x, int32_t y) {
  return static_cast<size_t>(y - window.top) * static_cast<size_t>(window.width()) +
         static_cast<size_t>(x - window.left);
}

// The region's pixels over a window, read through its rectangles.
Grid GridOf(const Region& r, Rect window = kWindow) {
  // Each rectangle is clipped to the window first, so region pixels outside it are ignored.
  Grid grid(static_cast<size_t>(window.width()) * static_cast<size_t>(window.height()), 0);
  for (const Rect& piece : r.Rects()) {
    const Rect c = Intersect(piece, window);
    for (int32_t y = c.top; y < c.bottom; ++y)
      for (int32_t x = c.left; x < c.right; ++x) grid[Cell(window, x, y)] = 1;
  }
  return grid;
}

Grid GridOf(const Membership& inside, Rect window = kWindow) {
  Grid grid(static_cast<size_t>(window.width()) * static_cast<size_t>(window.height()), 0);
  for (int32_t y = window.top; y < window.bottom; ++y)
    for (int32_t x = window.left; x < window.right; ++x) grid[Cell(window, x, y)] = inside(x, y);
  return grid;
}

// An ASSERT failure returns from this helper only; the calling test carries on.
void ExpectSame(const Grid& got, const Grid& want, const std::string& what, Rect window = kWindow) {
  for (int32_t y = window.top; y < window.bottom; ++y)
    for (int32_t x = window.left; x < window.right; ++x)
      ASSERT_EQ(got[Cell(window, x, y)], want[Cell(window, x, y)]) << what << " at " << x << "," << y;
}

struct Shape {
  Region region;
  Grid reference;  // from the per-pixel test
  std::string name;
};

// A random rectangle, ellipse, rounded rectangle or polygon near the origin
// (boxes may be mirrored or empty), with its per-pixel reference.
Shape RandomShape(std::mt19937& rng) {
  auto coord = [&] { return static_cast<int32_t>(rng() % 72) - 8; };
  // Coordinates are drawn independently, so a box can be mirrored (left > right) or have zero
  // width.
  const Rect box{coord(), coord(), coord(), coord()};
  switch (rng() % 4) {
    case 0:
      return {Region(box), GridOf([box](int32_t x, int32_t y) {
                return x >= std::min(box.left, box.right) && x < std::max(box.left, box.right) &&
                       y >= std::min(box.top, box.bottom) && y < std::max(box.top, box.bottom);
              }),
              "rect"};
    case 1:
      return {Region::Ellipse(box), GridOf([box](int32_t x, int32_t y) {
                // The ellipse reference is a rounded rectangle whose corner ellipse is the whole
                // box; widths can be negative for mirrored boxes.
                return InRoundRect(box, box.right - box.left, box.bottom - box.top, x, y);
              }),
              "ellipse"};
    case 2: {
      // Corner sizes run from -10 to 79, so they include negative values and values larger than
      // the box.
      const int32_t cw = static_cast<int32_t>(rng() % 90) - 10;
      const int32_t ch = static_cast<int32_t>(rng() % 90) - 10;
      return {Region::RoundRect(box, cw, ch),
              GridOf([box, cw, ch](int32_t x, int32_t y) { return InRoundRect(box, cw, ch, x, y); }),
              "roundrect"};
    }
    default: {
      // Between 3 and 8 points.
      std::vector<Point> pts(3 + rng() % 6);
      for (Point& p : pts) p = {coord(), coord()};
      const FillRule rule = rng() % 2 ? FillRule::kWinding : FillRule::kAlternate;
      // The reference captures pts by reference. That holds up because GridOf calls it before the
      // function returns.
      return {Region::Polygon(pts, rule),
              GridOf([&pts, rule](int32_t x, int32_t y) { return InPolygon(pts, rule, x, y); }),
              "polygon"};
    }
  }
}

TEST(Region, ShapesMatchTheirPerPixelReference) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 400; ++i) {
    const Shape s = RandomShape(rng);
    ExpectSame(GridOf(s.region), s.reference, s.name + " #" + std::to_string(i));
  }
}

TEST(Region, CombinationsMatchTheReferenceLogic) {
  struct Op {
    RegionOp op;
    std::function<bool(bool, bool)> logic;
    const char* name;
  };
  const Op ops[] = {{RegionOp::kAnd, [](bool a, bool b) { return a && b; }, "and"},
                    {RegionOp::kOr, [](bool a, bool b) { return a || b; }, "or"},
                    {RegionOp::kXor, [](bool a, bool b) { return a != b; }, "xor"},
                    {RegionOp::kDiff, [](bool a, bool b) { return a && !b; }, "diff"}};
  std::mt19937 rng(99);
  for (int i = 0; i < 100; ++i) {
    const Shape a = RandomShape(rng), b = RandomShape(rng);
    for (const Op& op : ops) {
      // Apply changes the region in place, so a copy keeps a.region intact for the next operation.
      Region r = a.region;
      r.Apply(b.region, op.op);
      Grid want(a.reference.size());
      for (size_t k = 0; k < want.size(); ++k) want[k] = op.logic(a.reference[k], b.reference[k]);
      ExpectSame(GridOf(r), want, a.name + " " + op.name + " " + b.name);
      // The bounding box holds every pixel; the rectangles add up to the area.
      const Rect bb = r.BoundingBox();
      if (r.empty()) {
        // An empty result must report an all-zero bounding box.
        EXPECT_TRUE(bb.zero());
      } else {
        int64_t inside = 0;
        for (const Rect& piece : r.Rects()) {
          EXPECT_TRUE(bb.Contains(piece));
          inside += int64_t{piece.width()} * piece.height();
        }
        // The rectangle areas must add up to Area().
        EXPECT_EQ(inside, r.Area());
      }
    }
  }
}

TEST(Region, ContainsAgreesWithTheRectangles) {
  // ^ is the exclusive-or of the ellipse and the bar.
  const Region r = Region::Ellipse(Rect{0, 0, 30, 20}) ^ Region(Rect{10, 5, 40, 12});
  ExpectSame(GridOf(r), GridOf([&](int32_t x, int32_t y) { return r.Contains(x, y); }), "contains");
}

TEST(Region, EllipsesAreClosedSymmetricAndOfTheRightArea) {
  for (const Rect box : {Rect{0, 0, 1, 1}, Rect{0, 0, 2, 2}, Rect{3, 5, 4, 40}, Rect{-7, 2, 30, 19},
                         Rect{0, 0, 1920, 1080}, Rect{10, 10, 11, 12}}) {
    const Region e = Region::Ellipse(box);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.BoundingBox(), box);
    // Closed: one run per row, and every row of the box has one.
    const std::vector<Rect> pieces = e.Rects();
    int64_t rows = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        // Each rectangle starts on the row where the previous one ends, so no row in between is
        // left out.
        EXPECT_EQ(pieces[i].top, pieces[i - 1].bottom);
      }
      rows += pieces[i].height();
    }
    EXPECT_EQ(rows, box.height());
    // Symmetric about both axes of the box.
    for (int32_t y = box.top; y < box.bottom; ++y)
      for (int32_t x = box.left; x < box.right; x += std::max(1, box.width() / 50)) {
        const bool in = e.Contains(x, y);
        // x mirrors to left + right - 1 - x; for box {3,5,4,40}, x = 3 maps to itself.
        ASSERT_EQ(in, e.Contains(box.left + box.right - 1 - x, y));
        ASSERT_EQ(in, e.Contains(x, box.top + box.bottom - 1 - y));
      }
    if (box.width() >= 100) {
      const double expect = std::numbers::pi / 4 * box.width() * box.height();
      // The tolerance is 2(w + h), about 6000 for 1920 × 1080 against an area near 1.63 million.
      EXPECT_NEAR(double(e.Area()), expect, 2.0 * (box.width() + box.height()));
    }
  }
}

TEST(Region, RoundRectCornersRunFromBoxToEllipse) {
  const Rect box{2, 3, 60, 41};
  const Region rect(box);
  const Region ellipse = Region::Ellipse(box);
  EXPECT_EQ(Region::RoundRect(box, 0, 0), rect);
  EXPECT_EQ(Region::RoundRect(box, box.width(), box.height()), ellipse);
  EXPECT_EQ(Region::RoundRect(box, 500, 900), ellipse);  // corners beyond the box clamp to it
  // Growing corners only ever take pixels away, staying between the two.
  Region previous = rect;
  for (int32_t c = 4; c <= 60; c += 8) {
    // c runs 4, 12, … 60 and the corner height is c * 2 / 3, from 2 up to 40, so each round has
    // larger corners than the last.
    const Region r = Region::RoundRect(box, c, c * 2 / 3);
    EXPECT_TRUE((r - previous).empty()) << c;
    // Every round must still contain the whole ellipse.
    EXPECT_TRUE((ellipse - r).empty()) << c;
    previous = r;
  }
}

TEST(Region, EmptyBoxesGiveEmptyShapesAndMirroredOnesAreNormalised) {
  // Zero width, zero height and an all-zero box.
  for (const Rect box : {Rect{5, 5, 5, 20}, Rect{5, 5, 20, 5}, Rect{0, 0, 0, 0}}) {
    EXPECT_TRUE(Region(box).empty());
    EXPECT_TRUE(Region::Ellipse(box).empty());
    EXPECT_TRUE(Region::RoundRect(box, 3, 3).empty());
  }
  // A mirrored box must give the same pixels as its normalised form.
  EXPECT_EQ(Region(Rect{10, 8, 2, 1}), Region(Rect{2, 1, 10, 8}));
  EXPECT_EQ(Region::Ellipse(Rect{10, 8, 2, 1}), Region::Ellipse(Rect{2, 1, 10, 8}));
  // A triangle of zero size, as the polygon reveals start with.
  const Point flat[] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  EXPECT_TRUE(Region::Polygon(flat).empty());
  const Point two[] = {{0, 0}, {10, 10}};
  // Two points enclose no area.
  EXPECT_TRUE(Region::Polygon(two).empty());
}

TEST(Region, WindingAndAlternateDifferOnAStar) {
  const Point star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  // (50,50) lies in the central pentagon, which the star's edges enclose twice, so winding fills
  // it and alternate leaves it out. (50,10), in the top point, is enclosed once.
  EXPECT_TRUE(Region::Polygon(star, FillRule::kWinding).Contains(50, 50));
  EXPECT_FALSE(Region::Polygon(star, FillRule::kAlternate).Contains(50, 50));
  EXPECT_TRUE(Region::Polygon(star, FillRule::kAlternate).Contains(50, 10));
}

TEST(Region, TrianglesOfTheRevealsCoverTheirHalf) {
  // A right triangle over a W × H picture, as the diagonal unfolds use at
  // their last frame, covers about half of it, inside the picture.
  const int32_t w = 800, h = 600;
  // The closing point repeats the first. The hypotenuse passes through (w, h), so clipping to the
  // picture leaves all of it.
  const Point tri[] = {{0, 0}, {0, 2 * h}, {2 * w, 0}, {0, 0}};
  const Region r = Region::Polygon(tri) & Region(Rect{0, 0, w, h});
  EXPECT_EQ(r, Region(Rect{0, 0, w, h}));
  const Point half[] = {{0, 0}, {0, h}, {w, 0}, {0, 0}};
  const Region hr = Region::Polygon(half);
  // About half the pixels, give or take the w + h pixels along the diagonal.
  EXPECT_NEAR(double(hr.Area()), w * h / 2.0, w + h);
  // The last column's pixel centre lies just right of the hypotenuse.
  EXPECT_EQ(hr.BoundingBox(), (Rect{0, 0, w - 1, h}));
}

TEST(Region, HugeShapesStayBoundedAndCheap) {
  // Coordinates of ±2^30 lie far beyond kRasterLimit. The bounding box must stay within
  // ±kRasterLimit, while points near the centre remain inside.
  const int32_t big = 1 << 30;
  const Region e = Region::Ellipse(Rect{-big, -big, big, big});
  EXPECT_TRUE(e.Contains(0, 0));
  EXPECT_TRUE(e.Contains(5000, -5000));
  const Rect bb = e.BoundingBox();
  EXPECT_GE(bb.left, -kRasterLimit);
  EXPECT_LE(bb.bottom, kRasterLimit);
  const Point tri[] = {{-big, -big}, {big, 0}, {-big, big}};
  EXPECT_TRUE(Region::Polygon(tri).Contains(0, 0));
}

// Unlike a bare y * 1000 + x, the opaque alpha keeps copied pixels from equalling 0 or the fill
// value 7.
Bitmap32 Numbered(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.row(y)[x] = 0xFF000000u | static_cast<Color32>(y * 1000 + x);
  return b;
}

TEST(CopyInRegion, CopiesExactlyThePixelsInside) {
  const Bitmap32 src = Numbered(40, 30);
  // The ellipse hangs off the left edge and the bar crosses x = 30, so parts of the clip fall
  // outside src and dst.
  const Region clip = Region::Ellipse(Rect{-10, 5, 30, 45}) ^ Region(Rect{20, 0, 35, 10});
  Bitmap32 dst(36, 32);  // a different size: the copy is clipped to both
  dst.Fill(7);
  CopyInRegion(dst, src, clip);
  for (int32_t y = 0; y < dst.height(); ++y)
    for (int32_t x = 0; x < dst.width(); ++x)
      ASSERT_EQ(dst.GetPixel(x, y), clip.Contains(x, y) && src.bounds().Contains(x, y)
                                        ? src.GetPixel(x, y)
                                        : 7u)
          << x << "," << y;

  dst.Fill(7);
  const Rect limit{5, 8, 25, 20};
  // The limit rectangle narrows the copy further, to pixels inside both clip and limit.
  CopyInRegion(dst, src, clip, limit);
  for (int32_t y = 0; y < dst.height(); ++y)
    for (int32_t x = 0; x < dst.width(); ++x)
      ASSERT_EQ(dst.GetPixel(x, y), clip.Contains(x, y) && limit.Contains(x, y) ? src.GetPixel(x, y) : 7u);
}

TEST(CopyInRegion, OffsetCopyClipsInDestinationCoordinates) {
  const Bitmap32 src = Numbered(10, 10);
  Bitmap32 dst(20, 20);
  const Region clip(Rect{12, 0, 20, 20});
  CopyRectInRegion(dst, 8, 3, src, Rect{-2, 0, 6, 5}, clip);
  // Source x = -2 would land at 8: x = 0 lands at 10, and only x >= 12 is inside.
  EXPECT_EQ(dst.GetPixel(11, 3), 0u);
  EXPECT_EQ(dst.GetPixel(12, 3), src.GetPixel(2, 0));
  // Source (5,4) is the last pixel of the rectangle and lands at (15,7). (16,7) and (12,8) lie
  // just past its right and bottom edges.
  EXPECT_EQ(dst.GetPixel(15, 7), src.GetPixel(5, 4));
  EXPECT_EQ(dst.GetPixel(16, 7), 0u);
  EXPECT_EQ(dst.GetPixel(12, 8), 0u);
}

}  // namespace
}  // namespace lf
