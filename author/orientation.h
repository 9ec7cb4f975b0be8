#pragma once
// The eight orientations a camera records (EXIF and TIFF tag 274): how the
// stored pixels must be turned to stand upright.

#include <cstdint>
#include <span>

#include "gfx/bitmap32.h"

namespace lf::author {

// Orientation 1 is upright; 2 to 8 ask for a mirror, a turn or both.
constexpr int kUpright = 1;
bool NeedsTurn(int orientation);

// The turn for one orientation, as the stored pixel (x, y) of a w × h picture
// reaches the upright one: axes swapped first (the upright picture is h × w),
// then mirrored across the columns and/or the rows.
struct OrientationTurn {
  int orientation;
  bool swap_axes;
  bool mirror_x;
  bool mirror_y;
};
std::span<const OrientationTurn> OrientationTurns();

// Whether the upright picture is the stored one's height wide (5 to 8).
bool SwapsAxes(int orientation);

// The upright picture for pixels stored with `orientation` (1 to 8). Any
// 4-byte pixel works: the bytes are moved, never interpreted.
Bitmap32 TurnUpright(const Bitmap32& stored, int orientation);

}  // namespace lf::author
