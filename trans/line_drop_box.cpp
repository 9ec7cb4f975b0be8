/*
 * Builds "Box In" frames in the work bitmap: new picture outside a box, old picture inside.
 * CopyOutside copies the ring between two rectangles as up to four bands. ComposeBoxInReference
 * redraws a whole frame each time. BoxInComposer::Compose redraws the whole frame on its first
 * call or when the box is not inside the last one; otherwise it copies only the ring between the
 * last box and the new one.
 */
#include "trans/line_drop_box.h"

namespace lf {

namespace {

void CopyInPlace(Bitmap32& dst, const Bitmap32& src, Rect r) {
  if (!r.empty()) dst.CopyRect(src, r, r.left, r.top);
}

}  // namespace

void CopyOutside(Bitmap32& dst, const Bitmap32& src, Rect outer, Rect inner) {
  outer = Intersect(Intersect(outer, dst.bounds()), src.bounds());
  if (outer.empty()) return;
  inner = Intersect(inner, outer);
  if (inner.empty()) {
    CopyInPlace(dst, src, outer);
    return;
  }
  // Top and bottom bands span the full width and the side bands only inner's rows, so no pixel is
  // copied twice.
  CopyInPlace(dst, src, Rect{outer.left, outer.top, outer.right, inner.top});
  CopyInPlace(dst, src, Rect{outer.left, inner.bottom, outer.right, outer.bottom});
  CopyInPlace(dst, src, Rect{outer.left, inner.top, inner.left, inner.bottom});
  CopyInPlace(dst, src, Rect{inner.right, inner.top, outer.right, inner.bottom});
}

void ComposeBoxInReference(Bitmap32& work, const Bitmap32& new_picture,
                           const Bitmap32& old_picture, Rect box) {
  work.CopyRect(new_picture, new_picture.bounds(), 0, 0);
  CopyInPlace(work, old_picture, Intersect(box, old_picture.bounds()));
}

void BoxInComposer::Compose(Rect box) {
  box = Intersect(box, work_.bounds());
  // An empty box is (0,0,0,0), which the last box need not contain.
  const bool shrinking = composed_ && (box.empty() || last_box_.Contains(box));
  if (shrinking) {
    if (!last_box_.empty()) CopyOutside(work_, new_, last_box_, box);
  } else {
    CopyOutside(work_, new_, work_.bounds(), box);
    CopyInPlace(work_, old_, box);
  }
  last_box_ = box;
  composed_ = true;
}

}  // namespace lf
