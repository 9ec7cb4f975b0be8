#pragma once
// Number helpers for effect geometry: positions and speeds are doubles,
// rounding is to the nearest integer with halves to even, `div` truncates
// toward zero (C++'s own integer division).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lf {

// Saturates instead of overflowing; NaN gives 0.
inline int32_t ClampToInt32(double v) {
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(v);
}

// Nearest integer, halves to even, whatever the floating-point rounding mode.
inline int32_t RoundHalfEven(double v) {
  double f = std::floor(v);
  const double frac = v - f;  // exact for every value an effect produces
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
  return ClampToInt32(f);
}

// A step count worked out in 64 bits, kept within int32_t.
inline int32_t StepCount(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Smallest integer not below v.
inline int32_t CeilToInt(double v) { return ClampToInt32(std::ceil(v)); }

}  // namespace lf
