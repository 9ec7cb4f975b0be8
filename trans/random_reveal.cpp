// Random reveals (effects 96-100): the new picture is uncovered in random
// order, one full-width or full-height band per frame, or a batch of grid
// cells per frame as rectangles or ellipses. The order is shuffled on the
// first frame and used from its end.

#include <cstdint>
#include <optional>
#include <vector>

#include "trans/effects.h"
#include "trans/reveal_frame.h"
#include "trans/reveal_random.h"
#include "trans/trans_thread.h"

namespace lf {

void DoRandom(TTransThread& thread, int32_t variant) {
  const int32_t W = thread.width(), H = thread.height();
  const RandomGrid grid = RandomGridFor(variant, W, H, thread.steps());
  const int64_t limit = RandomFrameLimit(thread.steps());
  // Cells hardly overlap, so each frame copies its shapes whole.
  RevealFrames reveal(thread, RevealFrames::Tracking::kNone);
  std::optional<RevealOrder> order;
  std::vector<Region> shapes;
  for (int64_t i = 0; i < limit && !(order && order->done()) && !thread.stop_requested(); ++i) {
    thread.BeginFrame();
    if (i == 0) order.emplace(grid.entries, thread.random());
    shapes.clear();
    for (const uint32_t entry : order->Take(grid.per_frame)) {
      shapes.push_back(RandomEntryShape(grid, entry, W, H));
    }
    reveal.Uncover(UniteAll(shapes));
    reveal.Present();
    thread.WaitFrame();
  }
}

}  // namespace lf
