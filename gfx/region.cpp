/*
 * Wraps a pixman 32-bit region as a value type and turns the span lists of the rasterisers into
 * regions. Each Region owns one pixman_region32_t, which every constructor initialises and the
 * destructor finalises. Shape factories rasterise to spans, and FromSpans packs those spans into
 * boxes. Set operations run in place through Apply. CopyRectInRegion intersects the clip with the
 * visible destination rectangle and copies the resulting boxes row by row.
 */
#include "gfx/region.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lf {
namespace {

void Check(pixman_bool_t ok) {
  if (!ok) throw std::bad_alloc();
}

}  // namespace

Region::Region() { pixman_region32_init(&region_); }

Region::Region(Rect r) {
  // Each pair of edges is put in order, so (10,5,2,1) becomes (2,1,10,5); a zero width or height
  // after that leaves the region empty instead of making a box with no area.
  const int32_t l = std::min(r.left, r.right), ri = std::max(r.left, r.right);
  const int32_t t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
  if (l == ri || t == b) {
    pixman_region32_init(&region_);
  } else {
    const pixman_box32_t box{l, t, ri, b};
    pixman_region32_init_with_extents(&region_, &box);
  }
}

Region::~Region() { pixman_region32_fini(&region_); }

Region::Region(const Region& other) {
  pixman_region32_init(&region_);
  Check(pixman_region32_copy(&region_, &other.region_));
}

Region& Region::operator=(const Region& other) {
  if (this != &other) Check(pixman_region32_copy(&region_, &other.region_));
  return *this;
}

Region::Region(Region&& other) noexcept {
  // A pixman region is a plain struct owning at most one heap block; moving
  // it is a bitwise copy, after which the source is re-initialised empty.
  std::memcpy(&region_, &other.region_, sizeof region_);
  pixman_region32_init(&other.region_);
}

Region& Region::operator=(Region&& other) noexcept {
  if (this != &other) {
    pixman_region32_fini(&region_);
    std::memcpy(&region_, &other.region_, sizeof region_);
    pixman_region32_init(&other.region_);
  }
  return *this;
}

// Expects spans grouped by increasing y and sorted within a row, as the rasterisers give them. A
// row extends the last band by one row when that band ends exactly at this row and holds the same
// x0, x1 pairs; otherwise it starts a new band. Rows 5 and 6 both holding [2,8) give one box
// (2,5,8,7).
Region Region::FromSpans(const std::vector<Span>& spans) {
  // Rows with identical spans merge into one band of taller boxes.
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(spans.size());
  size_t band_start = 0;  // first box of the last band
  size_t i = 0;
  while (i < spans.size()) {
    size_t j = i;
    while (j < spans.size() && spans[j].y == spans[i].y) ++j;
    const int32_t y = spans[i].y;
    const size_t band_len = boxes.size() - band_start;
    // band_len > 0 keeps the empty starting band from matching, and the y2 test keeps rows
    // separated by a gap from merging.
    bool same = band_len == j - i && band_len > 0 && boxes[band_start].y2 == y;
    for (size_t k = 0; same && k < band_len; ++k) {
      same = boxes[band_start + k].x1 == spans[i + k].x0 && boxes[band_start + k].x2 == spans[i + k].x1;
    }
    if (same) {
      for (size_t k = 0; k < band_len; ++k) boxes[band_start + k].y2 = y + 1;
    } else {
      band_start = boxes.size();
      for (size_t k = i; k < j; ++k) boxes.push_back({spans[k].x0, y, spans[k].x1, y + 1});
    }
    i = j;
  }
  Region r;
  // The default constructor already initialised region_, so it is finalised before
  // pixman_region32_init_rects initialises it again from the boxes.
  pixman_region32_fini(&r.region_);
  Check(pixman_region32_init_rects(&r.region_, boxes.data(), static_cast<int>(boxes.size())));
  return r;
}

Region Region::Ellipse(Rect box) {
  // Corner sizes are clamped to the box, so the largest gives the ellipse.
  return RoundRect(box, INT32_MAX, INT32_MAX);
}

Region Region::RoundRect(Rect box, int32_t corner_w, int32_t corner_h) {
  return FromSpans(RasterRoundRect(box, corner_w, corner_h));
}

Region Region::Polygon(std::span<const Point> points, FillRule rule) {
  return FromSpans(RasterPolygon(points, rule));
}

bool Region::empty() const { return !pixman_region32_not_empty(&region_); }

Rect Region::BoundingBox() const {
  if (empty()) return Rect{};
  const pixman_box32_t* e = pixman_region32_extents(&region_);
  return Rect{e->x1, e->y1, e->x2, e->y2};
}

bool Region::Contains(int32_t x, int32_t y) const {
  return pixman_region32_contains_point(&region_, x, y, nullptr) != 0;
}

// The boxes of a pixman region are disjoint, so their areas add up; each product is taken in 64
// bits because width times height can exceed int32_t.
int64_t Region::Area() const {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&region_, &n);
  int64_t area = 0;
  for (int i = 0; i < n; ++i) {
    area += (int64_t{boxes[i].x2} - boxes[i].x1) * (int64_t{boxes[i].y2} - boxes[i].y1);
  }
  return area;
}

std::vector<Rect> Region::Rects() const {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&region_, &n);
  std::vector<Rect> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(Rect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return out;
}

void Region::Translate(int32_t dx, int32_t dy) { pixman_region32_translate(&region_, dx, dy); }

Region& Region::Apply(const Region& other, RegionOp op) {
  switch (op) {
    case RegionOp::kAnd:
      Check(pixman_region32_intersect(&region_, &region_, &other.region_));
      break;
    case RegionOp::kOr:
      Check(pixman_region32_union(&region_, &region_, &other.region_));
      break;
    case RegionOp::kDiff:
      Check(pixman_region32_subtract(&region_, &region_, &other.region_));
      break;
    // XOR is built as (A ∪ B) − (A ∩ B); the intersection goes into a temporary first because the
    // union then overwrites region_.
    case RegionOp::kXor: {
      Region both;
      Check(pixman_region32_intersect(&both.region_, &region_, &other.region_));
      Check(pixman_region32_union(&region_, &region_, &other.region_));
      Check(pixman_region32_subtract(&region_, &region_, &both.region_));
      break;
    }
  }
  return *this;
}

bool operator==(const Region& a, const Region& b) {
  return pixman_region32_equal(&a.region_, &b.region_) != 0;
}

void CopyRectInRegion(Bitmap32& dst, int32_t dx, int32_t dy, const Bitmap32& src, Rect src_rect,
                      const Region& clip) {
  // dx and dy shift by as much as the source was cut: with src_rect.left = -3 and dx = 10, s.left
  // is 0 and dx becomes 13, so every remaining pixel lands where it would have.
  const Rect s = Intersect(src_rect, src.bounds());
  if (s.empty()) return;
  dx += s.left - src_rect.left;
  dy += s.top - src_rect.top;
  src_rect = s;
  const Rect to = Intersect(
      Rect{dx, dy, dx + src_rect.width(), dy + src_rect.height()}, dst.bounds());
  if (to.empty()) return;
  pixman_region32_t area;
  pixman_region32_init(&area);
  // On failure the temporary is finalised before throwing, since no destructor covers it.
  if (!pixman_region32_intersect_rect(&area, clip.native(), to.left, to.top,
                                      static_cast<unsigned>(to.width()),
                                      static_cast<unsigned>(to.height()))) {
    pixman_region32_fini(&area);
    throw std::bad_alloc();
  }
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &n);
  // ox and oy map a destination pixel to its source pixel; they still hold for boxes cut by dst
  // bounds and the clip, because those cuts remove pixels without moving them.
  const int32_t ox = src_rect.left - dx, oy = src_rect.top - dy;
  for (int i = 0; i < n; ++i) {
    const pixman_box32_t& b = boxes[i];
    const size_t bytes = static_cast<size_t>(b.x2 - b.x1) * sizeof(Color32);
    for (int32_t y = b.y1; y < b.y2; ++y) {
      std::memmove(dst.row(y) + b.x1, src.row(y + oy) + b.x1 + ox, bytes);
    }
  }
  pixman_region32_fini(&area);
}

void CopyInRegion(Bitmap32& dst, const Bitmap32& src, const Region& clip) {
  CopyRectInRegion(dst, 0, 0, src, src.bounds(), clip);
}

void CopyInRegion(Bitmap32& dst, const Bitmap32& src, const Region& clip, Rect limit) {
  // dx and dy equal the corner of limit, so the limited part of src lands at the same coordinates
  // in dst.
  CopyRectInRegion(dst, limit.left, limit.top, src, limit, clip);
}

}  // namespace lf
