// Slides and reveal windows (effects 1-22): the new picture, whole or cut
// into halves, quarters, columns, rows or slats, slides into its place; in
// "Door Open" the halves of the old picture slide apart instead while two
// windows uncover the new picture from the centre. The pieces of each effect
// are in slide_pieces.cpp.

#include <cstdint>
#include <vector>

#include "trans/effects.h"
#include "trans/fold_windows.h"
#include "trans/pieces.h"
#include "trans/slide_pieces.h"
#include "trans/trans_thread.h"

namespace lf {

void DoSlide(TTransThread& thread, int32_t variant) {
  const SlideSetUp setup = SlidePieces(variant, thread.width(), thread.height(), thread.steps());
  std::vector<TSlide> slides;
  for (const SlidePiece& p : setup.pieces) {
    slides.emplace_back().Init(p.x0, p.y0, p.steps, p.dx, p.dy, p.left, p.top, p.right, p.bottom,
                               p.old_picture ? thread.old_bitmap() : thread.new_bitmap());
  }
  std::vector<TFold> folds;
  for (const FoldWindow& w : setup.windows) {
    folds.emplace_back().Init(w.x0, w.y0, w.width, w.height, w.steps, w.dx, w.dy,
                              thread.new_bitmap());
  }
  for (;;) {
    thread.BeginFrame();
    if (!StepPieces(thread, slides, folds) || thread.stop_requested()) break;
    thread.WaitFrame();
  }
}

}  // namespace lf
