#pragma once
// Window set-ups of the unfold and line-wipe effects (effects 23-64, variant
// = effect number - 22). Each effect is a set of TFold windows that travel
// over the picture and copy the new picture in place; the set-ups are pure
// numbers so that tests can look at them without running a transition.

#include <cstdint>
#include <vector>

namespace lf {

constexpr int32_t kFoldVariants = 42;

// One window: start corner, signed size (a negative size extends left or up
// from the corner), movement per step and number of steps.
struct FoldWindow {
  double x0 = 0, y0 = 0;
  double width = 0, height = 0;
  double dx = 0, dy = 0;
  int32_t steps = 0;
};

// The windows of `variant` (1..42) on a w x h picture with `s` steps (at
// least 1), in presenting order; none for any other variant.
std::vector<FoldWindow> FoldWindows(int32_t variant, int32_t w, int32_t h, int32_t s);

}  // namespace lf
