// System colours where there is no system to ask: the standard scheme.
#include <array>
#include <cstddef>

#include "slideshow/system_colors.h"

namespace lf {
namespace {

constexpr GdiColor Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<GdiColor>(r | (g << 8) | (b << 16));
}

// Indexed by the system colour number (scroll bar 0 ... menu bar 30).
constexpr std::array<GdiColor, 31> kStandardScheme = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219),
    Rgb(240, 240, 240), Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),
    Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(180, 180, 180), Rgb(244, 247, 252),
    Rgb(171, 171, 171), Rgb(0, 120, 215),   Rgb(255, 255, 255), Rgb(240, 240, 240),
    Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),
    Rgb(255, 255, 225), Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234),
    Rgb(215, 228, 242), Rgb(51, 153, 255),  Rgb(240, 240, 240),
};

}  // namespace

GdiColor SystemColor(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kStandardScheme.size())) return 0;
  return kStandardScheme[static_cast<std::size_t>(index)];
}

}  // namespace lf
