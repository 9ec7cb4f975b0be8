#pragma once
// Painting windows: colours, and the pictures their display surfaces keep.

#include <windows.h>

#include "gfx/bitmap32.h"
#include "platform/win32/win32_display_surface.h"

namespace lf::win32 {

// Fills `r` of `dc` with a GDI colour value; negative values are system colours.
void FillWithColor(HDC dc, const RECT& r, int32_t gdi_color);
// Repaints `area` of a window whose client rectangle is `client` and which
// shows `surface`: the kept picture, and `gdi_color` only where the picture
// does not reach (filling under it would flash between frames).
void PaintSurface(HDC dc, const RECT& area, const RECT& client, const DisplaySurface& surface, int32_t gdi_color);

}  // namespace lf::win32
