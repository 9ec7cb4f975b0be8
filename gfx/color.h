#pragma once
// 32-bit pixels and GDI colour values.
//
// A pixel is a uint32_t 0xAARRGGBB, which in memory is blue, green, red,
// alpha from low to high address. A GDI colour value is 0x00BBGGRR.

#include <cstdint>

namespace lf {

using Color32 = uint32_t;
using GdiColor = int32_t;

constexpr Color32 Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32_t AlphaOf(Color32 c) { return c >> 24; }
constexpr uint32_t RedOf(Color32 c) { return (c >> 16) & 0xFF; }
constexpr uint32_t GreenOf(Color32 c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(Color32 c) { return c & 0xFF; }

// An opaque pixel from a GDI colour value (system colours are not resolved
// here; callers map negative values first).
constexpr Color32 FromGdiColor(GdiColor c) {
  const auto v = static_cast<uint32_t>(c);
  return Argb(255, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
constexpr GdiColor ToGdiColor(Color32 c) {
  return static_cast<GdiColor>(RedOf(c) | (GreenOf(c) << 8) | (BlueOf(c) << 16));
}

constexpr Color32 kBlack32 = 0xFF000000u;
constexpr Color32 kWhite32 = 0xFFFFFFFFu;

}  // namespace lf
