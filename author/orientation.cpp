#include "author/orientation.h"

#include <stdexcept>
#include <string>

namespace lf::author {

namespace {

constexpr OrientationTurn kTurns[] = {
    {1, false, false, false},  // upright
    {2, false, true, false},   // mirrored left to right
    {3, false, true, true},    // turned by 180 degrees
    {4, false, false, true},   // mirrored top to bottom
    {5, true, false, false},   // mirrored across the main diagonal
    {6, true, true, false},    // to be turned 90 degrees clockwise
    {7, true, true, true},     // mirrored across the other diagonal
    {8, true, false, true},    // to be turned 90 degrees anticlockwise
};

}  // namespace

bool NeedsTurn(int orientation) { return orientation >= 2 && orientation <= 8; }

std::span<const OrientationTurn> OrientationTurns() { return kTurns; }

bool SwapsAxes(int orientation) { return orientation >= 1 && orientation <= 8 && kTurns[orientation - 1].swap_axes; }

Bitmap32 TurnUpright(const Bitmap32& stored, int orientation) {
  if (orientation < 1 || orientation > 8) throw std::invalid_argument("orientation " + std::to_string(orientation));
  const OrientationTurn& t = kTurns[orientation - 1];
  const int32_t w = stored.width(), h = stored.height();
  Bitmap32 upright(t.swap_axes ? h : w, t.swap_axes ? w : h);
  if (stored.empty()) return upright;
  const int32_t uw = upright.width(), uh = upright.height();
  for (int32_t y = 0; y < h; ++y) {
    const Color32* in = stored.row(y);
    for (int32_t x = 0; x < w; ++x) {
      int32_t u = t.swap_axes ? y : x;
      int32_t v = t.swap_axes ? x : y;
      if (t.mirror_x) u = uw - 1 - u;
      if (t.mirror_y) v = uh - 1 - v;
      upright.row(v)[u] = in[x];
    }
  }
  return upright;
}

}  // namespace lf::author
