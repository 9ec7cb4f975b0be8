// Spiral sweeps (effects 101, 102): a block an eighth of the picture in size
// travels clockwise round a rectangle that widens by a block on every side
// each lap ("Sweep From Inside Out") or narrows ("Sweep From Outside In"),
// copying the new picture under it at every frame.

#include <cstdint>
#include <iterator>

#include "trans/effects.h"
#include "trans/geometry.h"
#include "trans/trans_thread.h"

namespace lf {

namespace {

// Along one axis of side L, with blocks b pixels long: where the block
// starts, and the bounds it turns on.
using SpiralLength = int32_t (*)(int32_t side, int32_t block);

int32_t AtZero(int32_t, int32_t) { return 0; }
int32_t BeforeZero(int32_t, int32_t) { return -1; }
int32_t Centre(int32_t side, int32_t) { return side / 2; }
int32_t CentreLessBlock(int32_t side, int32_t block) { return side / 2 - block; }
int32_t SideLessBlockAndOne(int32_t side, int32_t block) { return side - block + 1; }

// Where the block is and the bounds it turns on.
struct SpiralState {
  int32_t x, y, left, top, right, bottom;
};

bool ReachedTopLeft(const SpiralState& s) { return s.x <= 0 && s.y <= 0; }
bool BoundsCrossed(const SpiralState& s) { return s.right < s.left || s.bottom < s.top; }

struct SpiralRule {
  int32_t effect;  // its number in the catalogue
  SpiralLength start, low, high;
  int32_t out;  // at every turn the side just passed moves this many blocks out
  bool (*done)(const SpiralState& s);
};

constexpr SpiralRule kSpirals[] = {
    // "Sweep From Inside Out": from the block left of and above the centre
    {.effect = 101,
     .start = CentreLessBlock,
     .low = CentreLessBlock,
     .high = Centre,
     .out = 1,
     .done = ReachedTopLeft},
    // "Sweep From Outside In": from the top left corner
    {.effect = 102,
     .start = AtZero,
     .low = BeforeZero,
     .high = SideLessBlockAndOne,
     .out = -1,
     .done = BoundsCrossed},
};

static_assert(kSpirals[0].effect == 101 && kSpirals[1].effect == 102);

}  // namespace

void DoSpiral(TTransThread& thread, int32_t variant) {
  const int32_t W = thread.width(), H = thread.height(), S = thread.steps();
  if (W <= 0 || H <= 0 || variant < 1 || variant > static_cast<int32_t>(std::size(kSpirals))) {
    return;
  }
  const SpiralRule& rule = kSpirals[variant - 1];
  const Rect whole{0, 0, W, H};
  const int32_t bw = CeilToInt(W / 8.0);
  const int32_t bh = CeilToInt(H / 8.0);
  // Pixels per frame; the height sets it for both directions.
  const int32_t speed = CeilToInt(H / (S / 4.0));
  int32_t vx = speed, vy = 0;
  SpiralState pos{rule.start(W, bw), rule.start(H, bh), rule.low(W, bw),
                  rule.low(H, bh),   rule.high(W, bw),  rule.high(H, bh)};
  const int32_t out = rule.out;
  // Ends a sweep that would not reach its end; the final frame fills the rest.
  const int64_t frame_limit = int64_t{4} * S;
  bool done = false;
  for (int64_t frame = 0; !thread.stop_requested() && !done && frame <= frame_limit; ++frame) {
    thread.BeginFrame();
    const Rect block = Intersect(Rect{pos.x, pos.y, pos.x + bw, pos.y + bh}, whole);
    thread.ShowNew(block, block);
    thread.WaitFrame();
    pos.x += vx;
    pos.y += vy;
    // A move that passes a bound stops on it, so no turn is skipped.
    if (pos.x >= pos.right && vx > 0) {  // turn down
      pos.top -= out * bh;
      pos.x = pos.right;
      vy = vx;
      vx = 0;
    } else if (pos.y >= pos.bottom && vy > 0) {  // turn left
      pos.right += out * bw;
      pos.y = pos.bottom;
      vx = -vy;
      vy = 0;
    } else if (pos.x <= pos.left && vx < 0) {  // turn up
      pos.bottom += out * bh;
      pos.x = pos.left;
      vy = vx;
      vx = 0;
    } else if (pos.y <= pos.top && vy < 0) {  // turn right
      pos.left -= out * bw;
      pos.y = pos.top;
      vx = -vy;
      vy = 0;
    }
    done = rule.done(pos);
  }
}

}  // namespace lf
