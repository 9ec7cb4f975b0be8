#pragma once
// The terms of the tables that set up moving windows and sliding pieces
// (unfolds, line wipes, slides, line drops). A row gives, for each axis,
// lengths named by what they measure; the interpreters work them out for the
// picture's side along that axis, the effect's step count and the band.
//
// Each named length keeps the floating-point operations, in their order,
// that the effects were first written with, so that no window moves by a
// pixel at a tie: a length and its halved or rounded forms are distinct
// terms, not arithmetic on one another.

#include <cstdint>

#include "trans/fold_windows.h"

namespace lf {

// What a length along one axis is worked out from.
struct Along {
  int32_t side;   // L: the picture's width along x, its height along y
  int32_t count;  // n: the effect's step count (S, or one derived from it)
  int32_t band;   // k = 1, 2, ... of repeated windows or pieces; 1 otherwise

  // L and n as the floating-point numbers lengths are worked out in.
  double l() const { return side; }
  double n() const { return count; }
};

// A whole number of pixels along an axis.
using Length = int64_t (*)(const Along& a);

int64_t Zero(const Along& a);       // 0
int64_t Side(const Along& a);       // L
int64_t TwoSides(const Along& a);   // 2 L
int64_t Half(const Along& a);       // L div 2
int64_t Strip(const Along& a);      // ceil(L / n): what a window covers in a step
int64_t HalfStrip(const Along& a);  // ceil(L / n / 2)
int64_t Tenth(const Along& a);      // ceil(L / 10)
// Band k of ten, its ends rounded down: L (k - 1) div 10 to L k div 10;
// counted from the far side, L (10 - k) div 10 to L (11 - k) div 10.
int64_t BandStart(const Along& a);
int64_t BandEnd(const Along& a);
int64_t BandStartFromFar(const Along& a);
int64_t BandEndFromFar(const Along& a);
// round(L k - 0.75 L (k - 1)): a side on, and a quarter side more for each
// band before.
int64_t SideAndQuarterOnPerBand(const Along& a);

// The length negated: a window that extends back from its edge, a start
// before the picture.
template <Length length>
int64_t Neg(const Along& a) {
  return -length(a);
}

// A movement per step along an axis: `sign` times a `part`th of the side
// over the step count, sign (L / part) / n.
struct Move {
  int8_t sign = 0;
  int8_t part = 1;
};
constexpr Move kStill{0, 1};
constexpr Move kOn{+1, 1};  // right or down, across the picture in n steps
constexpr Move kBack{-1, 1};
constexpr Move kHalfOn{+1, 2};
constexpr Move kHalfBack{-1, 2};
constexpr Move kTenthOn{+1, 10};
constexpr Move kTenthBack{-1, 10};

double Speed(Move move, const Along& a);

// A step count from the effect's step count n and the band k.
using StepRule = int64_t (*)(int32_t n, int32_t k);

int64_t Steps(int32_t n, int32_t k);        // n
int64_t StepsAndOne(int32_t n, int32_t k);  // n + 1

// A window along one axis: its first edge, its signed size (a negative size
// extends back from the edge) and its movement. By default it covers the
// whole side and stays.
struct Track {
  Length start = Zero;
  Length size = Side;
  Move move = kStill;
};

struct WindowRule {
  Track x, y;
  StepRule steps = nullptr;
};

// The window `rule` makes on a w x h picture for step count n and band k.
FoldWindow MakeWindow(const WindowRule& rule, int32_t w, int32_t h, int32_t n, int32_t k);

// Rules repeated for bands k = 1..bands: `each` gives band k's, `even`,
// where given (its steps set), those of the even bands instead.
template <typename Rule>
struct Banded {
  int32_t bands = 1;
  Rule each;
  Rule even;

  const Rule& For(int32_t k) const { return k % 2 == 0 && even.steps != nullptr ? even : each; }
};

}  // namespace lf
