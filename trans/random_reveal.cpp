// Random reveals (effects 96-100): the new picture is uncovered in random
// order, one full-width or full-height band per frame, or a batch of grid
// cells per frame as rectangles or ellipses. The order is shuffled on the
// first frame and used from its end.

#include <cstdint>
#include <optional>

#include "trans/effects.h"
#include "trans/reveal_frame.h"
#include "trans/reveal_random.h"
#include "trans/reveal_spans.h"
#include "trans/trans_thread.h"

namespace lf {

void DoRandom(TTransThread& thread, int32_t variant) {
  const int32_t W = thread.width(), H = thread.height();
  const RandomGrid grid = RandomGridFor(variant, W, H, thread.steps());
  const int64_t limit = RandomFrameLimit(thread.steps());
  // Cells hardly overlap, so each frame copies its shapes whole.
  RevealFrames reveal(thread, RevealFrames::Tracking::kNone);
  SpanUnion spans(thread.work_bitmap().bounds());
  std::optional<RevealOrder> order;
  for (int64_t i = 0; i < limit && !(order && order->done()) && !thread.stop_requested(); ++i) {
    thread.BeginFrame();
    if (i == 0) order.emplace(grid.entries, thread.random());
    for (const uint32_t entry : order->Take(grid.per_frame)) AddRandomEntry(grid, entry, W, H, spans);
    reveal.Uncover(spans.Take());
    reveal.Present();
    thread.WaitFrame();
  }
}

}  // namespace lf
