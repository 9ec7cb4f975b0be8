// Line drops and boxes (effects 65-70). A line drop wipes the new picture in
// from one side while the line of pixels at the wipe's edge is drawn out over
// the part not yet uncovered; "Box Out" grows a centred box of the new
// picture, "Box In" shrinks a centred box of the old one.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "trans/effects.h"
#include "trans/fold_windows.h"
#include "trans/geometry.h"
#include "trans/line_drop_box.h"
#include "trans/pieces.h"
#include "trans/trans_thread.h"
#include "trans/window_rules.h"

// Table rows name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lf {

namespace {

// A line drop: the wipe's window, and the line of the new picture at the
// window's edge that is drawn out over the part not yet uncovered.
enum class EdgeLineKind : uint8_t { kColumn, kRow };

struct LineDropRule {
  int32_t effect;  // its number in the catalogue
  WindowRule window;
  EdgeLineKind line;
  bool over_before;  // drawn over the part before the edge (the wipe runs back), not after it
};

constexpr LineDropRule kLineDrops[] = {
    {.effect = 65,  // "Line Drop From Right"
     .window = {.x = {Zero, Strip, kOn}, .steps = Steps},
     .line = EdgeLineKind::kColumn,
     .over_before = false},
    {.effect = 66,  // "Line Drop From Left"
     .window = {.x = {Side, Neg<Strip>, kBack}, .steps = Steps},
     .line = EdgeLineKind::kColumn,
     .over_before = true},
    {.effect = 67,  // "Line Drop From Bottom"
     .window = {.y = {Zero, Strip, kOn}, .steps = Steps},
     .line = EdgeLineKind::kRow,
     .over_before = false},
    {.effect = 68,  // "Line Drop From Up"
     .window = {.y = {Side, Neg<Strip>, kBack}, .steps = Steps},
     .line = EdgeLineKind::kRow,
     .over_before = true},
};

constexpr bool RowsInOrder() {
  for (size_t k = 0; k < std::size(kLineDrops); ++k) {
    if (kLineDrops[k].effect != 65 + static_cast<int32_t>(k)) return false;
  }
  return true;
}
static_assert(RowsInOrder());

struct EdgeLine {
  Rect src;
  Rect dst;
};

// The new picture's column x or row y at the edge of the uncovered part, and
// the part not yet uncovered it is drawn out over. For pictures narrower
// than the step count the edge can land on the far border; the line read is
// then kept inside the picture.
EdgeLine EdgeLineAt(const LineDropRule& rule, int32_t x, int32_t y, int32_t w, int32_t h) {
  EdgeLine line;
  if (rule.line == EdgeLineKind::kColumn) {
    const int32_t col = std::clamp(x, 0, w - 1);
    line = {Rect{col, 0, col + 1, h}, rule.over_before ? Rect{0, 0, x, h} : Rect{x, 0, w, h}};
  } else {
    const int32_t row = std::clamp(y, 0, h - 1);
    line = {Rect{0, row, w, row + 1}, rule.over_before ? Rect{0, 0, w, y} : Rect{0, y, w, h}};
  }
  line.dst = Intersect(line.dst, Rect{0, 0, w, h});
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
  if (EmptyPicture(thread) || variant < 1 ||
      variant > static_cast<int32_t>(std::size(kLineDrops))) {
    return;
  }
  const LineDropRule& rule = kLineDrops[variant - 1];
  const int32_t W = thread.width(), H = thread.height();
  const FoldWindow start = MakeWindow(rule.window, W, H, thread.steps(), 1);
  TFold window;
  window.Init(start.x0, start.y0, start.width, start.height, start.steps, start.dx, start.dy,
              thread.new_bitmap());
  // The last step's window is never shown: the final frame completes the
  // picture instead.
  for (;;) {
    thread.BeginFrame();
    if (!window.Step() || thread.stop_requested()) break;
    thread.ShowNew(window.rect, window.show_rect);
    // The window has already moved on: its corner is where the next strip
    // starts.
    const EdgeLine line = EdgeLineAt(rule, RoundHalfEven(window.x), RoundHalfEven(window.y), W, H);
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
