/*
 * Steps the moving rectangles of slide and window effects and presents them through the worker
 * thread. TSlide::Step moves its offset first and then works out, per axis, where the shifted
 * content lands in its area. TFold::Step uses its current position and only then moves, so its
 * first step shows the starting window. StepPieces and StepFolds step each piece once per frame,
 * up to the kMax limits, and return true while any piece still has steps.
 */
#include "trans/pieces.h"

#include <algorithm>

#include "trans/geometry.h"
#include "trans/trans_thread.h"

namespace lf {

namespace {

// One axis of a slide: where the shifted content lands in [lo, hi) and
// which part of the content that is.
struct Span {
  int32_t dst_a, dst_b, src_a, src_b;
  bool visible;
};

// Positive offsets shift content towards hi, negative ones towards lo: for lo 0, hi 100 and offset
// 30, d is 30, so content [0,70) lands on [30,100); for offset -30, e is 70, so content [30,100)
// lands on [0,70). Past the area's far edge the span is not visible.
Span SlideSpan(int32_t lo, int32_t hi, double offset) {
  if (offset >= 0) {
    const int32_t d = RoundHalfEven(lo + offset);
    return Span{d, hi, lo, hi + lo - d, d <= hi};
  }
  const int32_t e = RoundHalfEven(hi + offset);
  return Span{lo, e, hi + lo - e, hi, e >= lo};
}

// Any of left, top, right set: the test the frame routines make before
// presenting a piece.
bool HasRect(const Rect& r) { return r.left != 0 || r.top != 0 || r.right != 0; }

}  // namespace

void TSlide::Init(double x0, double y0, int32_t steps, double step_x, double step_y,
                  int32_t left, int32_t top, int32_t right, int32_t bottom,
                  const Bitmap32& picture) {
  x = x0;
  y = y0;
  count = steps;
  dx = step_x;
  dy = step_y;
  area_left = left;
  area_top = top;
  area_right = right;
  area_bottom = bottom;
  bitmap = &picture;
  bmp_width = picture.width();
  bmp_height = picture.height();
  dst_rect = src_rect = Rect{};
}

bool TSlide::Step() {
  if (count <= 0) return false;
  --count;
  x += dx;
  y += dy;
  const Span h = SlideSpan(area_left, area_right, x);
  const Span v = SlideSpan(area_top, area_bottom, y);
  if (h.visible && v.visible) {
    dst_rect = Rect{std::min(h.dst_a, h.dst_b), std::min(v.dst_a, v.dst_b),
                    std::max(h.dst_a, h.dst_b), std::max(v.dst_a, v.dst_b)};
    src_rect = Rect{std::min(h.src_a, h.src_b), std::min(v.src_a, v.src_b),
                    std::max(h.src_a, h.src_b), std::max(v.src_a, v.src_b)};
  } else {
    dst_rect = src_rect = Rect{};
  }
  return count > 0;
}

void TFold::Init(double x0, double y0, double width, double height, int32_t steps,
                 double step_x, double step_y, const Bitmap32& picture) {
  x = x0;
  y = y0;
  win_width = width;
  win_height = height;
  count = steps;
  dx = step_x;
  dy = step_y;
  bitmap = &picture;
  bmp_width = picture.width();
  bmp_height = picture.height();
  rect = show_rect = Rect{};
}

bool TFold::Step() {
  if (count <= 0) return false;
  --count;
  const double x2 = x + win_width;
  const double y2 = y + win_height;
  // A window counts only if one of its x ends lies in [0, width] and one of its y ends in [0,
  // height]; a window with both ends past the picture on one axis shows nothing.
  const bool touches = ((0 <= x && x <= bmp_width) || (0 <= x2 && x2 <= bmp_width)) &&
                       ((0 <= y && y <= bmp_height) || (0 <= y2 && y2 <= bmp_height));
  if (touches) {
    // min and max order the corners, since a negative width or height puts x2 or y2 before x or y.
    rect = Rect{std::max(RoundHalfEven(std::min(x, x2)), 0),
                std::max(RoundHalfEven(std::min(y, y2)), 0),
                std::min(RoundHalfEven(std::max(x, x2)), bmp_width),
                std::min(RoundHalfEven(std::max(y, y2)), bmp_height)};
    show_rect = rect;
  } else {
    rect = show_rect = Rect{};
  }
  // The first step uses the starting position.
  x += dx;
  y += dy;
  return count > 0;
}

bool StepPieces(TTransThread& thread, std::span<TSlide> slides, std::span<TFold> folds) {
  bool more = false;
  for (TSlide& slide : slides.first(std::min(slides.size(), kMaxSlides))) {
    more |= slide.Step();
    if (!HasRect(slide.src_rect)) continue;
    // The picture is chosen by comparing addresses: only a slide on the thread's own old bitmap
    // draws from the old picture.
    if (slide.bitmap == &thread.old_bitmap()) {
      thread.ShowOld(slide.src_rect, slide.dst_rect);
    } else {
      thread.ShowNew(slide.src_rect, slide.dst_rect);
    }
  }
  for (TFold& fold : folds.first(std::min(folds.size(), kMaxPieceFolds))) {
    more |= fold.Step();
    if (HasRect(fold.rect)) thread.ShowNew(fold.rect, fold.show_rect);
  }
  return more;
}

bool StepFolds(TTransThread& thread, std::span<TFold> folds) {
  bool more = false;
  for (TFold& fold : folds.first(std::min(folds.size(), kMaxFolds))) {
    more |= fold.Step();
    // Windows are presented even when their rectangle is empty.
    thread.ShowNew(fold.rect, fold.show_rect);
  }
  return more;
}

}  // namespace lf
