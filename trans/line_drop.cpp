// Line drops and boxes (effects 65-70). A line drop wipes the new picture in
// from one side while the line of pixels at the wipe's edge is drawn out over
// the part not yet uncovered; "Box Out" grows a centred box of the new
// picture, "Box In" shrinks a centred box of the old one.

#include <algorithm>
#include <cstdint>

#include "trans/effects.h"
#include "trans/geometry.h"
#include "trans/line_drop_box.h"
#include "trans/pieces.h"
#include "trans/trans_thread.h"

namespace lf {

namespace {

struct EdgeLine {
  Rect src;
  Rect dst;
};

// The new picture's column x (variants 1, 2) or row y (3, 4) at the edge of
// the uncovered part, and the not yet uncovered part it is drawn out over.
// For pictures narrower than the step count the edge can land on the far
// border; the line read is then kept inside the picture.
EdgeLine EdgeLineAt(int32_t variant, int32_t x, int32_t y, int32_t w, int32_t h) {
  const Rect whole{0, 0, w, h};
  const int32_t col = std::clamp(x, 0, w - 1);
  const int32_t row = std::clamp(y, 0, h - 1);
  EdgeLine line;
  switch (variant) {
    case 1: line = {Rect{col, 0, col + 1, h}, Rect{x, 0, w, h}}; break;
    case 2: line = {Rect{col, 0, col + 1, h}, Rect{0, 0, x, h}}; break;
    case 3: line = {Rect{0, row, w, row + 1}, Rect{0, y, w, h}}; break;
    default: line = {Rect{0, row, w, row + 1}, Rect{0, 0, w, y}}; break;
  }
  line.dst = Intersect(line.dst, whole);
  if (line.dst.empty()) line.src = Rect{};
  return line;
}

// A box centred on the picture with its aspect ratio, given its half-width.
class CentredBox {
 public:
  CentredBox(int32_t w, int32_t h, int32_t steps)
      : ratio_(static_cast<double>(h) / w), cx_(w / 2), cy_(h / 2), step_(std::max(w / steps, 1)) {}

  int32_t half_width() const { return cx_; }
  int32_t step() const { return step_; }
  Rect At(int32_t f) const {
    const int32_t g = RoundHalfEven(f * ratio_);
    return Rect{cx_ - f, cy_ - g, cx_ + f, cy_ + g};
  }

 private:
  double ratio_;
  int32_t cx_, cy_;
  int32_t step_;  // change of the half-width per frame
};

bool EmptyPicture(const TTransThread& t) { return t.width() <= 0 || t.height() <= 0; }

}  // namespace

void DoLineDrop(TTransThread& thread, int32_t variant) {
  if (EmptyPicture(thread) || variant < 1 || variant > 4) return;
  const int32_t W = thread.width(), H = thread.height();
  const double w = W, h = H, s = thread.steps();
  const Bitmap32& picture = thread.new_bitmap();
  TFold window;
  switch (variant) {
    case 1: window.Init(0, 0, CeilToInt(w / s), h, thread.steps(), w / s, 0, picture); break;
    case 2: window.Init(w, 0, -CeilToInt(w / s), h, thread.steps(), -w / s, 0, picture); break;
    case 3: window.Init(0, 0, w, CeilToInt(h / s), thread.steps(), 0, h / s, picture); break;
    default: window.Init(0, h, w, -CeilToInt(h / s), thread.steps(), 0, -h / s, picture); break;
  }
  // The last step's window is never shown: the final frame completes the
  // picture instead.
  for (;;) {
    thread.BeginFrame();
    if (!window.Step() || thread.stop_requested()) break;
    thread.ShowNew(window.rect, window.show_rect);
    // The window has already moved on: its corner is where the next strip
    // starts.
    const EdgeLine line =
        EdgeLineAt(variant, RoundHalfEven(window.x), RoundHalfEven(window.y), W, H);
    thread.ShowNew(line.src, line.dst);
    thread.WaitFrame();
  }
}

void DoBoxOut(TTransThread& thread, int32_t) {
  if (EmptyPicture(thread)) return;
  const Rect whole{0, 0, thread.width(), thread.height()};
  const CentredBox box(thread.width(), thread.height(), thread.steps());
  // The last box reaches or passes the edges.
  for (int32_t f = box.step(); f < box.half_width() + box.step() && !thread.stop_requested();
       f += box.step()) {
    thread.BeginFrame();
    const Rect r = Intersect(box.At(f), whole);
    thread.ShowNew(r, r);
    thread.WaitFrame();
  }
}

void DoBoxIn(TTransThread& thread, int32_t) {
  if (EmptyPicture(thread)) return;
  const Rect whole{0, 0, thread.width(), thread.height()};
  const CentredBox box(thread.width(), thread.height(), thread.steps());
  BoxInComposer composer(thread.work_bitmap(), thread.new_bitmap(), thread.old_bitmap());
  for (int32_t f = box.half_width(); f > 0 && !thread.stop_requested(); f -= box.step()) {
    thread.BeginFrame();
    composer.Compose(box.At(f));
    thread.ShowWork(whole, whole);
    thread.WaitFrame();
  }
}

}  // namespace lf
