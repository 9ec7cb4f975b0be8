#pragma once
// Two-colour gradient backgrounds.

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/color.h"
#include "gfx/rect.h"
#include "slideshow/convex_fill.h"

namespace lf {

// a·b/c with a 64-bit product, rounded half away from zero; -1 when c is 0
// or the result does not fit in 32 bits (the Win32 MulDiv contract).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Gradient code for each gradient style of the payload header.
inline constexpr std::array<uint8_t, 9> kGradientStyleMap = {0, 1, 0, 2, 3, 4, 5, 10, 12};

// The gradient code for a header style; styles outside 0..8 draw like style 0.
uint8_t GradientCodeForStyle(int32_t style);

struct GradientCode {
  uint8_t code;
  const char* name;
  // Appends the shapes of this code over a width × height area.
  void (*make)(std::vector<ConvexShape>& out, GdiColor color1, GdiColor color2, int32_t width,
               int32_t height);
};
// Every code FillGradient draws.
extern const std::array<GradientCode, 8> kGradientCodes;

// The colour of step i of `steps` from colour 1 to colour 2 (GDI colour
// values, red in the low byte), as an opaque pixel. Zero steps give colour 1.
Color32 GradientStepColor(GdiColor color1, GdiColor color2, int32_t i, int32_t steps);

// The shapes that draw gradient `code` over a W × H area, in painting order.
// An unknown code has none.
std::vector<ConvexShape> GradientShapes(uint8_t code, GdiColor color1, GdiColor color2,
                                        int32_t width, int32_t height);

// Paints gradient `code` over (0, 0, rect.right, rect.bottom) of `target`;
// rect.left and rect.top are not used. An unknown code paints the area black.
void FillGradient(Bitmap32& target, uint8_t code, GdiColor color1, GdiColor color2, Rect rect);

}  // namespace lf
