#pragma once
// Plays one effect headless with a fake clock and records what reached the
// target, for the effect tests of every family.

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "gfx/bitmap32.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "trans/engine.h"

namespace lf::test {

// Two pictures that differ in every pixel.
Bitmap32 NewTestPicture(int32_t width, int32_t height);
Bitmap32 OldTestPicture(int32_t width, int32_t height);

struct EffectRunOptions {
  int32_t effect = 1;
  int32_t width = 160;
  int32_t height = 120;
  int32_t steps = 4;
  int32_t delay = 0;
  bool skip_final_frame = false;
  bool record_pictures = false;
  // Inline hand-over keeps the many effect runs quick; the engine tests
  // cover the queued one.
  HeadlessGuiThread::Handover handover = HeadlessGuiThread::Handover::kInline;
  // Each frame's presents in one hand-over (the player's way), or each at
  // once; whole frames made by the target from their recipe, or copied.
  bool one_present_per_frame = true;
  bool target_composes = false;
  // Runs at the end of every frame with the picture that frame left.
  HeadlessTarget::FrameHook on_frame_end;
  // Runs before each present is applied; may throw.
  std::function<void(const PresentInfo&, TransitionEngine&)> before_present;
};

struct EffectRun {
  Bitmap32 new_picture;
  Bitmap32 old_picture;
  std::vector<PresentRecord> records;
  Bitmap32 picture;          // the target after the transition
  int32_t effect_run = 0;    // the effect number the worker ran
  int terminate_events = 0;  // completion events seen
};

EffectRun RunEffect(const EffectRunOptions& options);

// Frames the effect presented: the number of distinct frame numbers among
// its presents (the final frame does not count).
int64_t CountEffectFrames(const std::vector<PresentRecord>& records);

}  // namespace lf::test

namespace lf {
// Readable failures for rectangles.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace lf
