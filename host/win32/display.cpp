/*
 * Fills rectangles with GDI colours and repaints a window from its display surface, with the
 * background colour only around the kept picture.
 */
#include "host/win32/display.h"

namespace lf::win32 {

void FillWithColor(HDC dc, const RECT& r, int32_t gdi_color) {
  // System colours: the low byte names the colour index.
  const COLORREF color = gdi_color < 0 ? GetSysColor(gdi_color & 0xFF) : static_cast<COLORREF>(gdi_color);
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void PaintSurface(HDC dc, const RECT& area, const RECT& client, const DisplaySurface& surface, int32_t gdi_color) {
  const Bitmap32& picture = surface.picture();
  const int saved = SaveDC(dc);
  // Clipping out the picture's rectangle keeps the fill off it, and RestoreDC gives the full clip
  // back before the surface paints.
  ExcludeClipRect(dc, 0, 0, picture.width(), picture.height());
  FillWithColor(dc, client, gdi_color);
  RestoreDC(dc, saved);
  surface.Paint(dc, area);
}

}  // namespace lf::win32
