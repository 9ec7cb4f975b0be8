#include "trans/fold_windows.h"

#include <algorithm>

#include "trans/geometry.h"

namespace lf {

namespace {

class Windows {
 public:
  void Add(double x0, double y0, double width, double height, double dx, double dy,
           int64_t steps) {
    list.push_back(FoldWindow{x0, y0, width, height, dx, dy, StepCount(steps)});
  }
  std::vector<FoldWindow> list;
};

// One pass of the 32-line wipes: the lines start `start` picture sizes along
// their axis, run forward (+1) or backward (-1) and make steps_times * S +
// steps_plus steps.
struct LinePass {
  int8_t start;
  int8_t dir;
  int8_t steps_times;
  int8_t steps_plus;
};

// Odd and even lines of variants 25..29 (rows) and 30..34 (columns).
constexpr LinePass kLinePasses[5][2] = {
    {{0, +1, 1, 0}, {-1, +1, 2, 0}},  // from the start side, even lines a picture later
    {{1, -1, 1, 1}, {2, -1, 2, 1}},   // from the far side, even lines a picture later
    {{0, +1, 1, 0}, {2, -1, 2, 1}},   // & back: even lines from the far side, later
    {{1, -1, 1, 1}, {-1, +1, 2, 0}},  // & back from the far side
    {{0, +1, 1, 0}, {1, -1, 1, 1}},   // both sides at once
};

void LineWipe(Windows& out, const LinePass (&passes)[2], bool rows, int32_t W, int32_t H,
              int32_t S) {
  const double w = W, h = H, s = S;
  for (int32_t r = 1; r <= 32; ++r) {
    const LinePass& p = passes[(r - 1) % 2];
    const int64_t steps = int64_t{p.steps_times} * S + p.steps_plus;
    if (rows) {
      const int32_t line = CeilToInt(h / 32);
      const double y = static_cast<double>(r - 1) * line;
      out.Add(p.start * w, y, p.dir * CeilToInt(w / s), line, p.dir * w / s, 0, steps);
    } else {
      const int32_t line = CeilToInt(w / 32);
      const double x = static_cast<double>(r - 1) * line;
      out.Add(x, p.start * h, line, p.dir * CeilToInt(h / s), 0, p.dir * h / s, steps);
    }
  }
}

// A step count derived from S; at least 1, so that a tiny picture or step
// count never divides by zero.
int32_t AtLeastOne(int32_t n) { return std::max(n, 1); }

void Unfolds(Windows& o, int32_t variant, int32_t W, int32_t H, int32_t S) {
  const double w = W, h = H, s = S;
  const int64_t S1 = int64_t{S} + 1;
  const int32_t W2 = W / 2, H2 = H / 2;
  // Bands of the staggered unfolds run (k - 1) half-counts longer.
  const auto half_staggered = [S](int32_t k) { return int64_t{k - 1} * (S / 2) + S; };
  const auto stretched = [s](int32_t k) { return RoundHalfEven(0.15 * s * (k - 1) + s); };
  switch (variant) {
    case 1: o.Add(0, 0, CeilToInt(w / s), h, w / s, 0, S); break;
    case 2: o.Add(w, 0, -CeilToInt(w / s), h, -w / s, 0, S1); break;
    case 3: o.Add(0, 0, w, CeilToInt(h / s), 0, h / s, S); break;
    case 4: o.Add(0, h, w, -CeilToInt(h / s), 0, -h / s, S1); break;
    // From a corner: a full-height strip and a full-width strip.
    case 5:
      o.Add(0, -h, CeilToInt(w / s), h, w / s, h / s, S);
      o.Add(-w, 0, w + CeilToInt(w / s), CeilToInt(h / s), w / s, h / s, S);
      break;
    case 6:
      o.Add(w, -h, -CeilToInt(w / s), h, -w / s, h / s, S1);
      o.Add(2 * w, 0, -w - CeilToInt(w / s), CeilToInt(h / s), -w / s, h / s, S1);
      break;
    case 7:
      o.Add(w, 2 * h, -CeilToInt(w / s), -h, -w / s, -h / s, S1);
      o.Add(2 * w, h, -w - CeilToInt(w / s), -CeilToInt(h / s), -w / s, -h / s, S1);
      break;
    case 8:
      o.Add(0, 2 * h, CeilToInt(w / s), -h, w / s, -h / s, S1);
      o.Add(-w, h, w + CeilToInt(w / s), -CeilToInt(h / s), w / s, -h / s, S1);
      break;
    case 9:
      o.Add(0, 0, CeilToInt(w / (2 * s)), h, w / (2 * s), 0, S);
      o.Add(w, 0, -CeilToInt(w / (2 * s)), h, -w / (2 * s), 0, S1);
      break;
    case 10:
      o.Add(W2, 0, CeilToInt(w / s / 2), h, w / s / 2, 0, S);
      o.Add(W2, 0, -CeilToInt(w / s / 2), h, -w / s / 2, 0, S1);
      break;
    case 11: {  // quarters moving in from outside each corner
      const double sx = (w * 0.5) / s, sy = (h * 0.5) / s;
      o.Add((-W) / 2, (-H) / 2, W2, H2, sx, sy, S1);
      o.Add(W + W2, H + H2, (-W) / 2, (-H) / 2, -sx, -sy, S1);
      o.Add(W + W2, (-H) / 2, (-W) / 2, H2, -sx, sy, int64_t{S} + 2);
      o.Add((-W) / 2, H + H2, W2, (-H) / 2, sx, -sy, int64_t{S} + 2);
      break;
    }
    case 12: {  // a strip from each side, each over one half
      const double sx = (w * 0.5) / s, sy = (h * 0.5) / s;
      o.Add(0, 0, CeilToInt(w / s / 2), CeilToInt(h * 0.5), sx, 0, S1);
      o.Add(W2, 0, CeilToInt(w * 0.5), CeilToInt(h / s / 2), 0, sy, S1);
      o.Add(w, H2, CeilToInt(w / s / 2), CeilToInt(h * 0.5), -sx, 0, S1);
      o.Add(0, h, CeilToInt(w * 0.5), CeilToInt(h / s / 2), 0, -sy, S1);
      break;
    }
    case 13:  // ten columns, odd ones from the top, even ones from the bottom
      for (int32_t k = 1; k <= 10; ++k) {
        const double x = RoundHalfEven(w * (k - 1) / 10);
        if (k % 2 == 1) {
          o.Add(x, 0, CeilToInt(w / 10), CeilToInt(h / s), 0, h / s, S);
        } else {
          o.Add(x, h, CeilToInt(w / 10), -CeilToInt(h / s), 0, -h / s, S1);
        }
      }
      break;
    case 14:  // ten columns, each starting half a picture higher
      for (int32_t k = 1; k <= 10; ++k) {
        o.Add(RoundHalfEven(w * (k - 1) / 10), RoundHalfEven(-0.5 * h * (k - 1)),
              CeilToInt(w / 10), CeilToInt(h / s), 0, h / s, half_staggered(k));
      }
      break;
    case 15:  // ten rows, odd ones from the left, even ones from the right
      for (int32_t k = 1; k <= 10; ++k) {
        const double y = RoundHalfEven(h * (k - 1) / 10);
        if (k % 2 == 1) {
          o.Add(0, y, CeilToInt(w / s), CeilToInt(h / 10), w / s, 0, S);
        } else {
          o.Add(w, y, -CeilToInt(w / s), CeilToInt(h / 10), -w / s, 0, S1);
        }
      }
      break;
    case 16:  // ten rows, each starting half a picture further left
      for (int32_t k = 1; k <= 10; ++k) {
        o.Add(RoundHalfEven(-0.5 * w * (k - 1)), RoundHalfEven(h * (k - 1) / 10),
              CeilToInt(w / s), CeilToInt(h / 10), w / s, 0, half_staggered(k));
      }
      break;
    case 17:
      o.Add(0, 0, W2, CeilToInt(h / s), 0, h / s, S);
      o.Add(W2, h, w, -CeilToInt(h / s), 0, -h / s, S1);
      break;
    case 18:
      o.Add(0, 0, CeilToInt(w / s), H2, w / s, 0, S);
      o.Add(w, H2, -CeilToInt(w / s), h, -w / s, 0, S1);
      break;
    case 19:  // ten bands wiped from both sides, staggered; the right set is one row lower
      for (int32_t k = 1; k <= 10; ++k) {
        o.Add(RoundHalfEven(0.75 * w * (k - 1) - w * (k - 1)), int64_t{H} * (k - 1) / 10,
              CeilToInt(w / s + 1), CeilToInt(h / 10), w / s, 0, stretched(k));
      }
      for (int32_t k = 1; k <= 10; ++k) {
        o.Add(RoundHalfEven(w * k - 0.75 * w * (k - 1)), int64_t{H} * (11 - k) / 10,
              -CeilToInt(w / s + 1), CeilToInt(h / 10), -w / s, 0, stretched(k));
      }
      break;
    case 20:  // the same with columns from the top and the bottom
      for (int32_t k = 1; k <= 10; ++k) {
        o.Add(int64_t{W} * (k - 1) / 10, RoundHalfEven(0.75 * h * (k - 1) - h * (k - 1)),
              CeilToInt(w / 10), CeilToInt(h / s + 1), 0, h / s, stretched(k));
      }
      for (int32_t k = 1; k <= 10; ++k) {
        o.Add(int64_t{W} * (11 - k) / 10, RoundHalfEven(h * k - 0.75 * h * (k - 1)),
              CeilToInt(w / 10), -CeilToInt(h / s), 0, -h / s, stretched(k));
      }
      break;
    default:
      break;
  }
}

void LineWipes(Windows& o, int32_t variant, int32_t W, int32_t H, int32_t S) {
  const double w = W, h = H;
  // The line wipes derive their own step counts from S and the picture.
  const int32_t n_wide = AtLeastOne(std::min(S, W / 2));
  const int32_t n_high = AtLeastOne(std::min(S, H / 2));
  switch (variant) {
    // Strips half a step wide moving a whole step per frame.
    case 21: {
      const double n = n_wide;
      o.Add(0, 0, CeilToInt(w / n / 2), h, w / n, 0, n_wide);
      o.Add(w, 0, -CeilToInt(w / n / 2), h, -w / n, 0, n_wide);
      break;
    }
    case 22: {
      const double n = n_high;
      o.Add(0, 0, w, CeilToInt(h / n / 2), 0, h / n, n_high);
      o.Add(0, h, w, -CeilToInt(h / n / 2), 0, -h / n, n_high);
      break;
    }
    case 23: {
      const double n = n_wide;
      o.Add(0, 0, CeilToInt(w / n / 2), h, w / n, 0, n_wide);
      o.Add(2 * w, 0, -CeilToInt(w / n / 2 + 1), h, -w / n, 0, 2 * int64_t{n_wide});
      break;
    }
    case 24: {
      const double n = n_high;
      o.Add(0, 0, w, CeilToInt(h / n / 2), 0, h / n, n_high);
      o.Add(0, 2 * h, w, -CeilToInt(h / n / 2 + 1), 0, -h / n, 2 * int64_t{n_high});
      break;
    }
    case 25: case 26: case 27: case 28: case 29:
      LineWipe(o, kLinePasses[variant - 25], /*rows=*/true, W, H, S);
      break;
    case 30: case 31: case 32: case 33: case 34:
      LineWipe(o, kLinePasses[variant - 30], /*rows=*/false, W, H, S);
      break;
    // Cross lines: vertical and horizontal first passes, then second passes
    // from the opposite sides. The vertical lines share the height's count.
    case 35: case 36: case 37: case 38: {
      const double n = n_high;
      const int64_t twice = 2 * int64_t{n_high};
      const bool from_left = variant == 35 || variant == 36;
      const bool from_bottom = variant == 35 || variant == 37;
      if (from_left) {
        o.Add(0, 0, CeilToInt(w / n / 2), h, w / n, 0, n_high);
      } else {
        o.Add(w - 1, 0, -CeilToInt(w / n / 2), h, -w / n, 0, n_high);
      }
      if (from_bottom) {
        o.Add(0, h - 1, w, -CeilToInt(h / n / 2), 0, -h / n, n_high);
        o.Add(0, -h - 1, w, CeilToInt(h / n / 2 + 1), 0, h / n, twice);
      } else {
        o.Add(0, 0, w, CeilToInt(h / n / 2), 0, h / n, n_high);
        o.Add(0, 2 * h, w, -CeilToInt(h / n / 2 + 1), 0, -h / n, twice);
      }
      if (from_left) {
        o.Add(2 * w, 0, -CeilToInt(w / n / 2 + 1), h, -w / n, 0, twice);
      } else {
        o.Add(-w - 1, 0, CeilToInt(w / n / 2 + 1), h, w / n, 0, twice);
      }
      break;
    }
    // Sweeps: ten bands, each entering after the previous one has crossed.
    case 39: {
      const int32_t N = std::max(4, S / 3);
      const double n = N;
      for (int32_t k = 1; k <= 10; ++k) {
        const double x = RoundHalfEven(w * (k - 1) / 10);
        if (k % 2 == 1) {
          o.Add(x, -(k - 1) * h, CeilToInt(w / 10), CeilToInt(h / n), 0, h / n, int64_t{N} * k);
        } else {
          o.Add(x, h * k, CeilToInt(w / 10), -CeilToInt(h / n), 0, -h / n, int64_t{N} * k + 1);
        }
      }
      break;
    }
    case 40: {
      const int32_t N = std::max(4, S / 3);
      const double n = N;
      for (int32_t k = 1; k <= 10; ++k) {
        const double y = RoundHalfEven(h * (k - 1) / 10);
        if (k % 2 == 1) {
          o.Add(-(k - 1) * w, y, CeilToInt(w / n), CeilToInt(h / 10), w / n, 0, int64_t{N} * k);
        } else {
          o.Add(w * k, y, -CeilToInt(w / n), CeilToInt(h / 10), -w / n, 0, int64_t{N} * k + 1);
        }
      }
      break;
    }
    // Downloads: four passes of a quarter-cell strip, each a picture further
    // back and a strip further on.
    case 41: case 42: {
      const int32_t N = AtLeastOne(std::min(S / 4, H / 4));
      const double n = N;
      for (int32_t k = 0; k < 4; ++k) {
        const int64_t steps = int64_t{N} * (k + 1);
        if (variant == 41) {
          const int32_t strip = CeilToInt(w / n / 4);
          o.Add(static_cast<double>(k) * strip - k * w, 0, strip, h, w / n, 0, steps);
        } else {
          const int32_t strip = CeilToInt(h / n / 4);
          o.Add(0, static_cast<double>(k) * strip - k * h, w, strip, 0, h / n, steps);
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

std::vector<FoldWindow> FoldWindows(int32_t variant, int32_t w, int32_t h, int32_t s) {
  Windows out;
  if (variant <= 20) {
    Unfolds(out, variant, w, h, s);
  } else {
    LineWipes(out, variant, w, h, s);
  }
  return out.list;
}

}  // namespace lf
