/*
 * Turns GDI colours into pixels, passing negative values through SystemColor.
 */
#include "slideshow/system_colors.h"

namespace lf {

Color32 ResolveGdiColor(GdiColor color) {
  if (color < 0) color = SystemColor(static_cast<int32_t>(static_cast<uint32_t>(color) & 0xFF));
  return FromGdiColor(color);
}

}  // namespace lf
