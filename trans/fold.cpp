// Unfold wipes and line wipes (effects 23-64): TFold windows travel over the
// picture and copy the new picture in place; the target keeps what earlier
// frames copied, so the swept area grows until the picture is new. The old
// picture never moves. The windows of each effect are in fold_windows.cpp.

#include <vector>

#include "trans/effects.h"
#include "trans/fold_windows.h"
#include "trans/pieces.h"
#include "trans/trans_thread.h"

namespace lf {

void DoFold(TTransThread& thread, int32_t variant) {
  std::vector<TFold> folds;
  for (const FoldWindow& w :
       FoldWindows(variant, thread.width(), thread.height(), thread.steps())) {
    folds.emplace_back().Init(w.x0, w.y0, w.width, w.height, w.steps, w.dx, w.dy,
                              thread.new_bitmap());
  }
  if (folds.empty()) return;
  // The effect lasts as long as its longest window; no wait after the last frame.
  for (;;) {
    thread.BeginFrame();
    if (!StepFolds(thread, folds) || thread.stop_requested()) break;
    thread.WaitFrame();
  }
}

}  // namespace lf
