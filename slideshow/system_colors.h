#pragma once
// GDI colour values to pixels, system colours included.

#include "gfx/color.h"

namespace lf {

// An opaque pixel for a GDI colour value. A negative value names a system
// colour by its low byte (window text, button face...), resolved by the
// system on Windows and from the standard scheme elsewhere; unknown system
// colours are black.
Color32 ResolveGdiColor(GdiColor color);

// The system colour `index` of this machine as 0x00BBGGRR.
GdiColor SystemColor(int32_t index);

}  // namespace lf
