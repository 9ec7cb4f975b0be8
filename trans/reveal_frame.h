#pragma once
// The reveal mechanism of the ellipse, polygon and random reveals: the work
// bitmap starts as the old picture, each frame copies the new picture into
// it inside that frame's shape, and the whole work bitmap is presented. The
// work bitmap is never cleared, so what the viewer sees is the union of all
// shapes so far over the old picture.

#include "gfx/region.h"

namespace lf {

class TTransThread;

class RevealFrames {
 public:
  enum class Tracking {
    // Copy each shape whole: for shapes that seldom overlap earlier ones.
    kNone,
    // Remember what is uncovered and copy only what a shape adds: for
    // shapes that grow over what earlier frames uncovered.
    kUncovered,
  };

  // Fills the work bitmap with the old picture.
  RevealFrames(TTransThread& thread, Tracking tracking);

  // Copies the new picture into the work bitmap inside `shape` (clipped to
  // the picture).
  void Uncover(const Region& shape);
  // Presents the whole work bitmap.
  void Present();

 private:
  TTransThread& thread_;
  Tracking tracking_;
  Region picture_;
  Region uncovered_;
};

}  // namespace lf
