#pragma once
// Row kernels of the fade frames. Both blend an opaque picture with one
// weight for the whole row and give exactly the bytes of gfx's blend rule
// (BlendPixel with that master alpha, gfx/blend.h); they do less work per
// pixel than gfx's general kernels, which weigh every pixel by its own alpha.
// Rows may not overlap.

#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/color.h"

namespace lf {

// dst = `over` blended onto `under` with master alpha `master`; every
// pixel of `over` must be opaque.
void CrossfadeRow(Color32* dst, const Color32* under, const Color32* over, size_t n,
                  uint8_t master);

// dst = `src` blended onto opaque black with master alpha `master`; every
// pixel of `src` must be opaque.
void FadeRowFromBlack(Color32* dst, const Color32* src, size_t n, uint8_t master);

// The implementations this processor can run, the plain reference first;
// the functions above use the last.
struct FadeRowKernels {
  const char* name;
  void (*crossfade)(Color32* dst, const Color32* under, const Color32* over, size_t n,
                    uint8_t master);
  void (*from_black)(Color32* dst, const Color32* src, size_t n, uint8_t master);
};
std::span<const FadeRowKernels> AvailableFadeRowKernels();

}  // namespace lf
