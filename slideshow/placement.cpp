/*
 * Computes where a picture lands on the frame: FitRect scales a picture to the largest centred
 * rectangle of its aspect ratio, UnspottedPlacement picks the rectangle's size and centred
 * position for each size mode, and PlacePicture moves the rectangle of mode 3 or an unknown mode
 * to a random position, tracing it before and after.
 */
#include "slideshow/placement.h"

#include <cmath>
#include <string>

#include "base/trace.h"

namespace lf {
namespace {

// Nearest integer, halves to the even neighbour.
int32_t RoundHalfEven(double v) {
  const double f = std::floor(v);
  const double diff = v - f;
  double r = f;
  // 2.5 stays 2 because 2 is even; 3.5 becomes 4.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1;
  return static_cast<int32_t>(r);
}

void TraceRect(const Rect& r) {
  Trace("R = " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
        std::to_string(r.right) + " " + std::to_string(r.bottom));
}

}  // namespace

Rect FitRect(int32_t aw, int32_t ah, int32_t pw, int32_t ph) {
  int32_t w = aw, h = ah;
  if (aw > 0 && ah > 0 && pw > 0 && ph > 0) {
    // pw/ph >= aw/ah, compared exactly.
    if (int64_t{pw} * ah >= int64_t{aw} * ph) {
      // Example: area 800 × 600, picture 1000 × 500: 600000 ≥ 400000, so h = 400 and the result is
      // {0, 100, 800, 500}.
      h = RoundHalfEven(static_cast<double>(ph) * aw / pw);
    } else {
      w = RoundHalfEven(static_cast<double>(pw) * ah / ph);
    }
  }
  const int32_t left = (aw - w) / 2, top = (ah - h) / 2;
  return Rect{left, top, left + w, top + h};
}

Rect UnspottedPlacement(int32_t size_mode, int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  if (sw <= 0 || sh <= 0) return Rect{};
  auto centred = [&] {
    const int32_t l = (dw - sw) / 2, t = (dh - sh) / 2;
    return Rect{l, t, l + sw, t + sh};
  };
  switch (size_mode) {
    case static_cast<int32_t>(SizeMode::kStretch):
      return Rect{0, 0, dw, dh};
    case static_cast<int32_t>(SizeMode::kFit):
      // dw/sw > dh/sh: the frame is relatively wider.
      if (int64_t{dw} * sh > int64_t{dh} * sw) {
        const auto w = static_cast<int32_t>(int64_t{sw} * dh / sh);
        // Each half is truncated on its own: a frame 800 wide with w = 601 gives left 100 and
        // right 700.
        return Rect{dw / 2 - w / 2, 0, w / 2 + dw / 2, dh};
      } else {
        const auto h = static_cast<int32_t>(int64_t{sh} * dw / sw);
        return Rect{0, dh / 2 - h / 2, dw, h / 2 + dh / 2};
      }
    case static_cast<int32_t>(SizeMode::kCentre):
      return centred();
    default:
      // A picture that fits keeps its size and is centred; a larger one is scaled down by FitRect.
      return sh <= dh && sw <= dw ? centred() : FitRect(dw, dh, sw, sh);
  }
}

Rect PlacePicture(int32_t size_mode, int32_t dw, int32_t dh, int32_t sw, int32_t sh,
                  Random& random) {
  Rect r = UnspottedPlacement(size_mode, dw, dh, sw, sh);
  if (sw <= 0 || sh <= 0 || size_mode == static_cast<int32_t>(SizeMode::kFit) ||
      size_mode == static_cast<int32_t>(SizeMode::kStretch) || size_mode == static_cast<int32_t>(SizeMode::kCentre)) {
    return r;
  }
  TraceRect(r);
  const int32_t w = r.width(), h = r.height();
  // The bounds are the free space, never negative since the rectangle fits the frame; x is drawn
  // before y.
  const int32_t x = random.Next(dw - w);
  const int32_t y = random.Next(dh - h);
  r = Rect{x, y, x + w, y + h};
  TraceRect(r);
  return r;
}

}  // namespace lf
