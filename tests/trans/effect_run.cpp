/*
 * Plays one transition on a headless GUI thread with a fake clock and a fixed-seed generator, and
 * collects what reached the target. The two test pictures come from one formula, the old one being
 * the new one with its colour bits inverted. RunEffect loads the old picture into the target,
 * starts the effect with wait set, and pumps until the completion event. The engine is destroyed
 * before the target finishes its frames and its records and picture are copied out.
 * CountEffectFrames reduces those records to a frame count.
 */
#include "trans/effect_run.h"

#include <set>

#include "base/clock.h"
#include "base/random.h"
#include "platform/headless/headless_gui_thread.h"

namespace lf::test {

Bitmap32 NewTestPicture(int32_t width, int32_t height) {
  Bitmap32 b(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Alpha stays 0xFF while the low 24 bits mix x and y with unsigned, wrapping arithmetic. For
      // example, x = 1 and y = 0 give 0xFF001EEF.
      b.row(y)[x] = 0xFF000000u | ((static_cast<uint32_t>(x) * 7919u + static_cast<uint32_t>(y) * 104729u) & 0xFFFFFFu);
    }
  }
  return b;
}

Bitmap32 OldTestPicture(int32_t width, int32_t height) {
  Bitmap32 b = NewTestPicture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    // Inverting the 24 colour bits makes every pixel differ from the new picture's pixel at the
    // same place, while alpha stays opaque.
    for (int32_t x = 0; x < width; ++x) b.row(y)[x] ^= 0x00FFFFFFu;
  }
  return b;
}

EffectRun RunEffect(const EffectRunOptions& options) {
  EffectRun run;
  run.new_picture = NewTestPicture(options.width, options.height);
  run.old_picture = OldTestPicture(options.width, options.height);

  HeadlessGuiThread gui(options.handover);
  FakeClock clock(1000);
  Random random(1);
  HeadlessTarget target(options.width, options.height,
                        options.record_pictures ? HeadlessTarget::Recording::kPresentsAndPictures
                                                : HeadlessTarget::Recording::kPresents);
  target.picture() = run.old_picture;
  target.SetComposesFrames(options.target_composes);
  if (options.on_frame_end) target.SetFrameHook(options.on_frame_end);
  {
    // The engine lives only inside this block, so it is destroyed, along with the hooks that refer
    // to it, before the target's frames are finished and read.
    TransitionEngine engine(gui, clock, random);
    engine.SetOnePresentPerFrame(options.one_present_per_frame);
    if (options.skip_final_frame) engine.SetSkipFinalFrame();
    if (options.before_present) {
      // The hook captures the engine by reference, so it must not run after this block ends.
      target.SetPresentHook([&](const PresentInfo& info) { options.before_present(info, engine); });
    }
    engine.StartTransition(target, run.new_picture, options.effect, options.delay, options.steps,
                           /*wait=*/true, [&](const TTransThread& sender) {
                             run.effect_run = sender.effect();
                             ++run.terminate_events;
                           });
    // The completion event follows the end of the run.
    gui.PumpUntil([&] { return run.terminate_events > 0; });
  }
  target.FinishFrames();
  run.records = target.records();
  run.picture = target.picture();
  return run;
}

// Final-frame and other non-effect presents are ignored, and a frame with several presents counts
// once. Presents numbered 1, 1, 2 plus a final frame give 2; no records give 0.
int64_t CountEffectFrames(const std::vector<PresentRecord>& records) {
  std::set<uint32_t> frames;
  for (const auto& r : records) {
    if (r.info.kind == PresentKind::kEffect) frames.insert(r.info.frame);
  }
  return static_cast<int64_t>(frames.size());
}

}  // namespace lf::test
