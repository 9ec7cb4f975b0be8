// Slides and reveal windows (effects 1-22): the new picture, whole or cut
// into halves, quarters, columns, rows or slats, slides into its place; in
// "Door Open" the halves of the old picture slide apart instead while two
// windows uncover the new picture from the centre.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "trans/effects.h"
#include "trans/geometry.h"
#include "trans/pieces.h"
#include "trans/trans_thread.h"

namespace lf {

namespace {

class SlideSetup {
 public:
  explicit SlideSetup(TTransThread& t) : t_(t) {}

  // A slide of the new picture over area (l, t, r, b).
  void Add(int32_t l, int32_t t, int32_t r, int32_t b, double x0, double y0, double dx,
           double dy, int32_t steps) {
    slides.emplace_back().Init(x0, y0, steps, dx, dy, l, t, r, b, t_.new_bitmap());
  }
  void AddOld(int32_t l, int32_t t, int32_t r, int32_t b, double x0, double y0, double dx,
              double dy, int32_t steps) {
    slides.emplace_back().Init(x0, y0, steps, dx, dy, l, t, r, b, t_.old_bitmap());
  }
  void AddFold(double x0, double y0, double w, double h, double dx, double dy, int32_t steps) {
    folds.emplace_back().Init(x0, y0, w, h, steps, dx, dy, t_.new_bitmap());
  }

  std::vector<TSlide> slides;
  std::vector<TFold> folds;

 private:
  TTransThread& t_;
};

void SetUpPieces(SlideSetup& p, int32_t variant, int32_t W, int32_t H, int32_t S) {
  const double w = W, h = H, s = S;
  const int32_t W2 = W / 2, H2 = H / 2;
  // Pieces of the staggered effects run (k - 1) quarter-counts longer.
  const auto staggered = [S](int32_t k) { return StepCount(int64_t{k - 1} * (S / 4) + S); };
  switch (variant) {
    case 1: p.Add(0, 0, W, H, -w, -h, w / s, h / s, S); break;
    case 2: p.Add(0, 0, W, H, w, -h, -w / s, h / s, S); break;
    case 3: p.Add(0, 0, W, H, w, h, -w / s, -h / s, S); break;
    case 4: p.Add(0, 0, W, H, -w, h, w / s, -h / s, S); break;
    case 5: p.Add(0, 0, W, H, -w, 0, w / s, 0, S); break;
    case 6: p.Add(0, 0, W, H, w, 0, -w / s, 0, S); break;
    case 7: p.Add(0, 0, W, H, 0, h, 0, -h / s, S); break;
    case 8: p.Add(0, 0, W, H, 0, -h, 0, h / s, S); break;
    case 9:  // "Door Close"
      p.Add(0, 0, W2, H, (-W) / 2, 0, w / (2 * s), 0, S);
      p.Add(W2, 0, W, H, W2, 0, -w / (2 * s), 0, S);
      break;
    case 10: {  // "Door Open": the old halves leave, two windows open from the centre
      const double step = w / (2 * s);
      p.AddOld(0, 0, W2, H, RoundHalfEven(step), 0, -step, 0, S);
      p.AddOld(W2, 0, W, H, RoundHalfEven(-step), 0, step, 0, S);
      p.AddFold(W2 - 1, 0, CeilToInt(step), H, step, 0, S);
      p.AddFold(W2 + 1, 0, -CeilToInt(step), H, -step, 0, StepCount(int64_t{S} + 1));
      break;
    }
    case 11:  // "Close From Corners"
      p.Add(0, 0, W2, H2, (-W) / 2, (-H) / 2, w / (2 * s), h / (2 * s), S);
      p.Add(W2, 0, W, H2, W2, (-H) / 2, -w / (2 * s), h / (2 * s), S);
      p.Add(0, H2, W2, H, (-W) / 2, H2, w / (2 * s), -h / (2 * s), S);
      p.Add(W2, H2, W, H, W2, H2, -w / (2 * s), -h / (2 * s), S);
      break;
    case 12:  // "Iris Close": each quarter along one side
      p.Add(0, 0, W2, H2, (-W) / 2, 0, w / (2 * s), 0, S);
      p.Add(W2, 0, W, H2, 0, (-H) / 2, 0, h / (2 * s), S);
      p.Add(0, H2, W2, H, 0, H2, 0, -h / (2 * s), S);
      p.Add(W2, H2, W, H, W2, 0, -w / (2 * s), 0, S);
      break;
    case 13:  // "Sliding Jaws Vertical"
      for (int32_t k = 1; k <= 5; ++k) {
        p.Add(W * (2 * k - 2) / 10, 0, W * (2 * k - 1) / 10, H, 0, -h, 0, h / s, S);
        p.Add(W * (2 * k - 1) / 10, 0, W * 2 * k / 10, H, 0, h, 0, -h / s, S);
      }
      break;
    case 14:  // "Falling Columns"
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(W * (k - 1) / 10, 0, W * k / 10, H, 0, RoundHalfEven(0.75 * h * (k - 1) - h * k), 0,
              h / s, staggered(k));
      }
      break;
    case 15:  // "Sliding Jaws Horizontal"
      for (int32_t k = 1; k <= 5; ++k) {
        p.Add(0, H * (2 * k - 2) / 10, W, H * (2 * k - 1) / 10, -w, 0, w / s, 0, S);
        p.Add(0, H * (2 * k - 1) / 10, W, H * 2 * k / 10, w, 0, -w / s, 0, S);
      }
      break;
    case 16:  // "Sliding Columns": ten bands from the left, one after another
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(0, H * (k - 1) / 10, W, H * k / 10, RoundHalfEven(0.75 * w * (k - 1) - w * k), 0,
              w / s, 0, staggered(k));
      }
      break;
    case 17:  // "Vertical Two Part Slide"
      p.Add(0, 0, W2, H, 0, -h, 0, h / s, S);
      p.Add(W2, 0, W, H, 0, h, 0, -h / s, S);
      break;
    case 18:  // "Horizontal Two Part Slide"
      p.Add(0, 0, W, H2, -w, 0, w / s, 0, S);
      p.Add(0, H2, W, H, w, 0, -w / s, 0, S);
      break;
    case 19:  // "Sliding Columns From Sides": each band in two pieces
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(0, H * (k - 1) / 10, RoundHalfEven(w - w * 0.1 * (k - 1)), H * k / 10,
              RoundHalfEven(0.75 * w * (k - 1) - w * k), 0, w / s, 0, staggered(k));
      }
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(RoundHalfEven(w * 0.1 * k), H * (10 - k) / 10, W, H * (11 - k) / 10,
              RoundHalfEven(w * k - 0.75 * w * (k - 1)), 0, -w / s, 0, staggered(k));
      }
      break;
    case 20:  // "Sliding Columns From Up & Bottom"
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(W * (k - 1) / 10, 0, W * k / 10, RoundHalfEven(h - h * 0.1 * (k - 1)), 0,
              RoundHalfEven(0.75 * h * (k - 1) - h * k), 0, h / s, staggered(k));
      }
      // Each bottom band starts a row above its cell, never above the picture
      // (on a picture a few rows high the first ones would).
      for (int32_t k = 1; k <= 10; ++k) {
        const int32_t top = std::max(RoundHalfEven(h * 0.1 * k) - 1, 0);
        p.Add(W * (10 - k) / 10, top, W * (11 - k) / 10, H, 0,
              RoundHalfEven(h * k - 0.75 * h * (k - 1)), 0, -h / s, staggered(k));
      }
      break;
    case 21:  // "Blinds Slide Right"
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(W * (k - 1) / 10, 0, W * k / 10, H, -CeilToInt(w / 10), 0, (w / 10) / s, 0, S);
      }
      break;
    case 22:  // "Blinds Slide Left"
      for (int32_t k = 1; k <= 10; ++k) {
        p.Add(W * (k - 1) / 10, 0, W * k / 10, H, CeilToInt(w / 10), 0, -(w / 10) / s, 0, S);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void DoSlide(TTransThread& thread, int32_t variant) {
  SlideSetup pieces(thread);
  SetUpPieces(pieces, variant, thread.width(), thread.height(), thread.steps());
  for (;;) {
    thread.BeginFrame();
    if (!StepPieces(thread, pieces.slides, pieces.folds) || thread.stop_requested()) break;
    thread.WaitFrame();
  }
}

}  // namespace lf
