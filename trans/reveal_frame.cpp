/*
 * Starts the work bitmap as the old picture. Uncover clips each shape to the picture and, under
 * kUncovered, copies only the part not copied before. Present shows the whole work bitmap.
 */
#include "trans/reveal_frame.h"

#include "trans/trans_thread.h"

namespace lf {

RevealFrames::RevealFrames(TTransThread& thread, Tracking tracking)
    : thread_(thread), tracking_(tracking), picture_(thread.work_bitmap().bounds()) {
  Bitmap32& work = thread_.work_bitmap();
  work.CopyRect(thread_.old_bitmap(), work.bounds(), 0, 0);
}

void RevealFrames::Uncover(const Region& shape) {
  Region area = shape & picture_;
  if (tracking_ == Tracking::kUncovered) {
    // Pixels uncovered earlier already hold the new picture.
    area -= uncovered_;
    // A shape inside what is already uncovered copies nothing.
    if (area.empty()) return;
    uncovered_ |= area;
  }
  CopyInRegion(thread_.work_bitmap(), thread_.new_bitmap(), area);
}

void RevealFrames::Present() {
  const Rect whole = thread_.work_bitmap().bounds();
  thread_.ShowWork(whole, whole);
}

}  // namespace lf
