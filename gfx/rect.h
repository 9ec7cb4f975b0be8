#pragma once
// Rectangles with exclusive right and bottom edges.

#include <algorithm>
#include <cstdint>

namespace lf {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  // No pixel inside: a rectangle with a zero or negative extent.
  constexpr bool empty() const { return right <= left || bottom <= top; }
  // The (0,0,0,0) rectangle that marks "nothing to present".
  constexpr bool zero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool Contains(int32_t x, int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  constexpr bool Contains(const Rect& r) const {
    return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{left, top, right, bottom};
}

// The common part of two rectangles; empty rectangles come back as (0,0,0,0).
constexpr Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r.empty() ? Rect{} : r;
}

}  // namespace lf
