// Ellipse and polygon reveals (effects 71-95): the new picture is uncovered
// through a growing ellipse or rounded rectangle, or a union of triangles.
// Each frame copies the new picture into the work bitmap inside that frame's
// shape and presents the whole work bitmap; what was uncovered stays.

#include <cstdint>

#include "trans/effects.h"
#include "trans/reveal_frame.h"
#include "trans/reveal_shapes.h"
#include "trans/trans_thread.h"

namespace lf {

void DoEllipse(TTransThread& thread, int32_t variant) {
  const RevealSize size{thread.width(), thread.height(), thread.steps()};
  RevealFrames reveal(thread, RevealFrames::Tracking::kUncovered);
  bool done = false;
  for (int64_t i = 0; !done && !thread.stop_requested(); ++i) {
    thread.BeginFrame();
    if (const auto shape = EllipseShape(variant, i, size)) reveal.Uncover(*shape);
    // The frame in which the shape is complete is still shown.
    done = EllipseDone(variant, i, size.steps);
    reveal.Present();
    thread.WaitFrame();
  }
}

void DoPolygon(TTransThread& thread, int32_t variant) {
  const RevealSize size{thread.width(), thread.height(), thread.steps()};
  RevealFrames reveal(thread, RevealFrames::Tracking::kUncovered);
  SpanUnion spans(thread.work_bitmap().bounds());
  for (int64_t i = 0; i <= size.steps && !thread.stop_requested(); ++i) {
    thread.BeginFrame();
    i = PolygonFrame(variant, i, size.steps);
    reveal.Uncover(PolygonShape(variant, i, size, spans));
    reveal.Present();
    thread.WaitFrame();
  }
}

}  // namespace lf
