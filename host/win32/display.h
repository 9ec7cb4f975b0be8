#pragma once
// Painting 32-bit bitmaps onto windows.

#include <windows.h>

#include "gfx/bitmap32.h"

namespace lf::win32 {

// Copies `bitmap` to (x, y) of `dc` unscaled.
void PaintBitmap(HDC dc, const Bitmap32& bitmap, int x, int y);
// Fills `r` of `dc` with a GDI colour value; negative values are system colours.
void FillWithColor(HDC dc, const RECT& r, int32_t gdi_color);

}  // namespace lf::win32
