#pragma once
// Clip regions: sets of pixels built from rectangles, ellipses, rounded
// rectangles and polygons, combined with AND, OR, XOR and DIFF, and used to
// limit a copy between bitmaps. The set algebra is pixman's.

#include <pixman.h>

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/raster.h"
#include "gfx/rect.h"

namespace lf {

enum class RegionOp : uint8_t { kAnd, kOr, kXor, kDiff };

class Region {
 public:
  Region();  // empty
  // A rectangle; a mirrored one is normalised, an empty one gives nothing.
  explicit Region(Rect r);
  ~Region();
  Region(const Region& other);
  Region& operator=(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(Region&& other) noexcept;

  // The ellipse inscribed in `box`.
  static Region Ellipse(Rect box);
  // `box` with corners rounded by quarter ellipses of corner_w × corner_h;
  // corners at least as large as the box give the ellipse.
  static Region RoundRect(Rect box, int32_t corner_w, int32_t corner_h);
  // A closed polygon under a fill rule.
  static Region Polygon(std::span<const Point> points, FillRule rule = FillRule::kWinding);
  static Region FromSpans(const std::vector<Span>& spans);

  bool empty() const;
  // The smallest rectangle holding every pixel; (0,0,0,0) when empty.
  Rect BoundingBox() const;
  bool Contains(int32_t x, int32_t y) const;
  int64_t Area() const;
  // Disjoint rectangles covering the region, top to bottom, left to right.
  std::vector<Rect> Rects() const;
  void Translate(int32_t dx, int32_t dy);

  Region& operator&=(const Region& other) { return Apply(other, RegionOp::kAnd); }
  Region& operator|=(const Region& other) { return Apply(other, RegionOp::kOr); }
  Region& operator^=(const Region& other) { return Apply(other, RegionOp::kXor); }
  Region& operator-=(const Region& other) { return Apply(other, RegionOp::kDiff); }
  friend Region operator&(Region a, const Region& b) { return a &= b; }
  friend Region operator|(Region a, const Region& b) { return a |= b; }
  friend Region operator^(Region a, const Region& b) { return a ^= b; }
  friend Region operator-(Region a, const Region& b) { return a -= b; }
  friend bool operator==(const Region& a, const Region& b);

  Region& Apply(const Region& other, RegionOp op);

  const pixman_region32_t* native() const { return &region_; }

 private:
  pixman_region32_t region_;
};

// Copies `src_rect` of `src` so that its top-left lands at (dx, dy) in `dst`,
// writing only the pixels of `dst` inside `clip` (destination coordinates):
// a block copy under a clip region.
void CopyRectInRegion(Bitmap32& dst, int32_t dx, int32_t dy, const Bitmap32& src, Rect src_rect,
                      const Region& clip);

// Copies the pixels of `src` inside `clip` to the same place in `dst`.
void CopyInRegion(Bitmap32& dst, const Bitmap32& src, const Region& clip);
// The same, limited further to `limit`.
void CopyInRegion(Bitmap32& dst, const Bitmap32& src, const Region& clip, Rect limit);

}  // namespace lf
