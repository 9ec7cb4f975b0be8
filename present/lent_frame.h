#pragma once
// The one rule of lent frames for every target that shows whole frames from
// memory (see PresentTarget::LendFrame): the lent frame takes the shown
// picture's size when it is lent, never while a worker may be writing it,
// and showing it swaps the two pictures, or copies it when the shown picture
// was resized in between.

#include <utility>

#include "gfx/bitmap32.h"
#include "present/present_target.h"

namespace lf {

// `lent`, sized like `shown`; null when nothing is shown.
inline Bitmap32* LendLike(Bitmap32& lent, const Bitmap32& shown) {
  if (shown.empty()) return nullptr;
  if (lent.width() != shown.width() || lent.height() != shown.height()) lent.SetSize(shown.width(), shown.height());
  return &lent;
}

// Makes the frame composed in `lent` the `shown` picture.
inline void ShowLent(Bitmap32& shown, Bitmap32& lent, const PresentInfo& info) {
  if (lent.width() == shown.width() && lent.height() == shown.height()) {
    std::swap(shown, lent);
    return;
  }
  StretchNearest(shown, info.dst, lent, info.src);
}

}  // namespace lf
