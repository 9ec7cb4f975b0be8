// Spiral sweeps (effects 101, 102): a block an eighth of the picture in size
// travels clockwise round a rectangle that widens by a block on every side
// each lap ("Sweep From Inside Out") or narrows ("Sweep From Outside In"),
// copying the new picture under it at every frame.

#include <cstdint>

#include "trans/effects.h"
#include "trans/geometry.h"
#include "trans/trans_thread.h"

namespace lf {

void DoSpiral(TTransThread& thread, int32_t variant) {
  const int32_t W = thread.width(), H = thread.height(), S = thread.steps();
  if (W <= 0 || H <= 0 || variant < 1 || variant > 2) return;
  const bool outward = variant == 1;
  const Rect whole{0, 0, W, H};
  const int32_t bw = CeilToInt(W / 8.0);
  const int32_t bh = CeilToInt(H / 8.0);
  // Pixels per frame; the height sets it for both directions.
  const int32_t speed = CeilToInt(H / (S / 4.0));
  int32_t vx = speed, vy = 0;
  int32_t x, y, left, top, right, bottom;  // the block's corner; where it turns
  if (outward) {
    x = left = W / 2 - bw;
    y = top = H / 2 - bh;
    right = W / 2;
    bottom = H / 2;
  } else {
    x = y = 0;
    left = top = -1;
    right = W - bw + 1;
    bottom = H - bh + 1;
  }
  // At every turn the side just passed moves a block out (or in).
  const int32_t out = outward ? 1 : -1;
  // Ends a sweep that would not reach its end; the final frame fills the rest.
  const int64_t frame_limit = int64_t{4} * S;
  bool done = false;
  for (int64_t frame = 0; !thread.stop_requested() && !done && frame <= frame_limit; ++frame) {
    thread.BeginFrame();
    const Rect block = Intersect(Rect{x, y, x + bw, y + bh}, whole);
    thread.ShowNew(block, block);
    thread.WaitFrame();
    x += vx;
    y += vy;
    // A move that passes a bound stops on it, so no turn is skipped.
    if (x >= right && vx > 0) {  // turn down
      top -= out * bh;
      x = right;
      vy = vx;
      vx = 0;
    } else if (y >= bottom && vy > 0) {  // turn left
      right += out * bw;
      y = bottom;
      vx = -vy;
      vy = 0;
    } else if (x <= left && vx < 0) {  // turn up
      bottom += out * bh;
      x = left;
      vy = vx;
      vx = 0;
    } else if (y <= top && vy < 0) {  // turn right
      left -= out * bw;
      y = top;
      vx = -vy;
      vy = 0;
    }
    done = outward ? (x <= 0 && y <= 0) : (right < left || bottom < top);
  }
}

}  // namespace lf
