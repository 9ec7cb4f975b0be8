#pragma once
// Piece set-ups of the slide effects (effects 1-22, variant = effect
// number): pieces of the new picture (or, in "Door Open", of the old one)
// that slide into or out of their areas, and the windows that uncover the
// new picture behind them. Pure numbers, so that tests can look at them
// without running a transition.

#include <cstdint>
#include <vector>

#include "trans/fold_windows.h"

namespace lf {

constexpr int32_t kSlideVariants = 22;

// One piece: the area it fills, and the offset of its content, which starts
// at (x0, y0) and moves (dx, dy) a step for `steps` steps.
struct SlidePiece {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  double x0 = 0, y0 = 0;
  double dx = 0, dy = 0;
  int32_t steps = 0;
  bool old_picture = false;  // a piece of the old picture, leaving
};

struct SlideSetUp {
  std::vector<SlidePiece> pieces;
  std::vector<FoldWindow> windows;
};

// The pieces and windows of `variant` (1..22) on a w x h picture with `s`
// steps (at least 1), in presenting order; none for any other variant.
SlideSetUp SlidePieces(int32_t variant, int32_t w, int32_t h, int32_t s);

}  // namespace lf
