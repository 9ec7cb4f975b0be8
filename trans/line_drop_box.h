#pragma once
// Frames of "Box In": the new picture everywhere except a centred box, which
// shows the old picture.

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

// Copies `src` into `dst` over `outer` minus `inner` (at most four bands),
// both clipped to the pictures.
void CopyOutside(Bitmap32& dst, const Bitmap32& src, Rect outer, Rect inner);

// The plain composition: the whole new picture, then the old picture's box.
void ComposeBoxInReference(Bitmap32& work, const Bitmap32& new_picture,
                           const Bitmap32& old_picture, Rect box);

// The same frames, rewriting only what changed since the last one: while the
// box shrinks, only the band between the last box and the new one becomes
// new picture, so a frame costs a thin ring instead of a whole picture.
class BoxInComposer {
 public:
  BoxInComposer(Bitmap32& work, const Bitmap32& new_picture, const Bitmap32& old_picture)
      : work_(work), new_(new_picture), old_(old_picture) {}

  void Compose(Rect box);

 private:
  Bitmap32& work_;
  const Bitmap32& new_;
  const Bitmap32& old_;
  Rect last_box_;     // the old picture's part of the work bitmap, clipped
  bool composed_ = false;
};

}  // namespace lf
