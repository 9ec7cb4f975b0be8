#pragma once
// The rectangle around everything a frame's presents change, which a screen
// surface puts on screen once for the whole frame.

#include <algorithm>
#include <span>

#include "gfx/rect.h"
#include "present/present_target.h"

namespace lf {

// The smallest rectangle holding every present's destination within `clip`;
// (0,0,0,0) when none reaches into it.
inline Rect FrameBounds(std::span<const PresentCall> frame, const Rect& clip) {
  Rect bounds;
  for (const PresentCall& call : frame) {
    const Rect r = Intersect(call.info.dst, clip);
    if (r.empty()) continue;
    bounds = bounds.empty() ? r
                            : Rect{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                   std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
  }
  return bounds;
}

}  // namespace lf
