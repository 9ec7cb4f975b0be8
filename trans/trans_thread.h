#pragma once
// The transition worker: one per animated transition. It owns private copies
// of the new and the old picture and a work bitmap, runs one effect and
// paints the complete new picture last.
//
// Effect routines receive the worker and draw only into its bitmaps; every
// frame reaches the target through ShowNew, ShowOld, ShowWork or ShowWhole.
// The frame loop of every effect is
//   BeginFrame(); compose and present; WaitFrame();
// while the effect's own condition holds and stop_requested() is false.
// A frame's presents are gathered and handed to the GUI thread together, in
// one synchronous call, when the frame ends (WaitFrame, the next frame or
// whole-frame present, the final frame, the end of the effect): a call to
// the GUI thread costs far more than a small copy, and some effects present
// dozens of rectangles a frame. An effect therefore must not write a part of
// a bitmap it presented in the same frame, unless it presents that part
// again after; none does, and the effects' frame test checks that the
// frames are the same as when each present goes at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "gfx/bitmap32.h"
#include "present/frame_recipe.h"
#include "present/present_target.h"

namespace lf {

class Random;
class TransitionEngine;

class TTransThread {
 public:
  // Runs on the GUI thread: takes `bitmap` (the new picture, W x H) and
  // captures (0, 0, W, H) of `canvas` as the old picture.
  TTransThread(TransitionEngine& engine, int32_t effect, PresentTarget& canvas,
               Bitmap32&& bitmap, int32_t delay);
  // Waits for the thread if it still runs.
  ~TTransThread();
  TTransThread(const TTransThread&) = delete;
  TTransThread& operator=(const TTransThread&) = delete;

  // The effect number; from the start of the run on, always 1..116.
  int32_t effect() const { return effect_; }
  int32_t width() const { return width_; }    // W
  int32_t height() const { return height_; }  // H
  int32_t delay() const { return delay_; }    // minimum frame duration, ms
  // The step count of the current transition (TransSteps).
  int32_t steps() const;
  Random& random();

  // The worker's private pictures. When the run ends they go back to the
  // engine, whose next transition reuses their storage. The work bitmap is
  // made (W x H, all zero) when an effect first asks for it: most effects
  // never do, and clearing it would delay their first frame.
  Bitmap32& new_bitmap() { return new_bitmap_; }
  Bitmap32& old_bitmap() { return old_bitmap_; }
  Bitmap32& work_bitmap();
  const Bitmap32& new_bitmap() const { return new_bitmap_; }
  const Bitmap32& old_bitmap() const { return old_bitmap_; }
  const Bitmap32& work_bitmap() const { return work_bitmap_; }

  // StopTransition, as the worker polls it.
  bool stop_requested() const;

  // Starts a frame: FrameStart := now. Presents that follow belong to it.
  void BeginFrame();
  // Sleeps in slices of at most 1 ms until `delay` has passed since the
  // frame began or a stop is requested; always sleeps at least once.
  void WaitFrame();

  // Present operations: copy `src` of the new, old or work bitmap onto `dst`
  // of the target (stretched when the sizes differ), on the GUI thread, at
  // the end of the frame (see above).
  void ShowNew(Rect src, Rect dst) { Show(PresentSource::kNew, src, dst, PresentKind::kEffect); }
  void ShowOld(Rect src, Rect dst) { Show(PresentSource::kOld, src, dst, PresentKind::kEffect); }
  void ShowWork(Rect src, Rect dst) { Show(PresentSource::kWork, src, dst, PresentKind::kEffect); }
  // Presents the whole W x H frame `recipe` makes; its pictures must stay
  // unchanged until the next present. A target that composes frames makes
  // it where it shows it; else the frame is made in memory the target lends,
  // so it needs no copy on its way to the screen, or in the work bitmap.
  void ShowWhole(const FrameRecipe& recipe);
  // Presents the frame `recipe` makes when the target makes frames from
  // recipes; false, with nothing presented, when it does not.
  bool ShowComposed(const FrameRecipe& recipe);
  // The rectangles of the last present (FSrcRect, FDstRect).
  Rect src_rect() const { return src_rect_; }
  Rect dst_rect() const { return dst_rect_; }
  // Frames begun so far.
  uint32_t frame() const { return frame_; }

 private:
  friend class TransitionEngine;

  // Starts the thread; `completion` is handed to the GUI thread at the end.
  void Start(std::shared_ptr<TTransThread> self, std::function<void()> completion);
  void Join();
  void Run(const std::function<void()>& completion);
  void Execute();
  void Show(PresentSource source, Rect src, Rect dst, PresentKind kind);
  // Hands the frame's gathered presents to the target, if any.
  void ShowFrame();
  // The frame the target lends for this transition's size, or null.
  Bitmap32* BorrowFrame();
  void ShowBorrowedFrame();
  // Has the target keep the last composed frame as a picture of its own,
  // before the pictures its recipe reads go back to the engine.
  void SettleComposedFrame();

  TransitionEngine& engine_;
  int32_t effect_;             // FEffect
  Bitmap32 new_bitmap_;        // FNewBitmap
  Bitmap32 old_bitmap_;        // FOldBitmap
  Bitmap32 work_bitmap_;       // FWorkBitmap
  bool work_ready_ = false;
  PresentTarget* canvas_;      // FCanvas, not owned
  int32_t delay_;              // FDelay
  int32_t width_;              // FWidth
  int32_t height_;             // FHeight
  Rect src_rect_;              // FSrcRect
  Rect dst_rect_;              // FDstRect
  uint32_t frame_ = 0;
  bool target_composes_ = true;  // until the target declines a composed frame
  bool composed_shown_ = false;  // the last present was a composed frame
  bool gathers_ = true;          // presents wait for the frame's end
  std::vector<PresentCall> frame_presents_;  // this frame's, not yet shown
  std::thread thread_;
};

}  // namespace lf
