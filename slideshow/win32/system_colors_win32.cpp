/*
 * Asks Windows for system colours; indices outside 0..COLOR_MENUBAR give 0.
 */
#include <windows.h>

#include "slideshow/system_colors.h"

namespace lf {

GdiColor SystemColor(int32_t index) {
  if (index < 0 || index > COLOR_MENUBAR) return 0;
  return static_cast<GdiColor>(GetSysColor(index));
}

}  // namespace lf
