#pragma once
// The canvas a transition plays on.
//
// The transition worker never draws on a screen: every frame it hands a
// rectangle of one of its bitmaps to a present target, on the GUI thread.
// The Win32 target copies it onto a window (a stretching block copy); the
// headless target copies it into an in-memory picture and can record it.

#include <cstdint>
#include <span>

#include "gfx/rect.h"

namespace lf {

class Bitmap32;
struct FrameRecipe;

// Which of the worker's bitmaps a present copies from.
enum class PresentSource : uint8_t { kNew, kOld, kWork };

enum class PresentKind : uint8_t {
  kEffect,      // a present made by an effect's frame loop
  kFinalFrame,  // the complete new picture, painted after the effect
  kImmediate,   // the whole new picture shown at once (no animation)
};

// What one present copies: `src` of the bitmap onto `dst` of the target,
// stretched with the nearest pixel when the sizes differ. Empty rectangles
// copy nothing. `frame` counts the effect's frames from 1 (0 outside them).
struct PresentInfo {
  PresentSource source = PresentSource::kNew;
  PresentKind kind = PresentKind::kEffect;
  Rect src;
  Rect dst;
  uint32_t frame = 0;
};

// One present of a frame: `info.src` of `*bitmap` onto `info.dst`.
struct PresentCall {
  const Bitmap32* bitmap = nullptr;
  PresentInfo info;
};

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  // Copies what the target shows in (0, 0, into.width(), into.height()) into
  // `into`; parts beyond the target become 0. GUI thread only.
  virtual void Capture(Bitmap32& into) = 0;
  // Copies info.src of `bitmap` onto info.dst of the target. GUI thread only.
  virtual void Present(const Bitmap32& bitmap, const PresentInfo& info) = 0;
  // Every present of one frame, in order, as one hand-over: the target
  // leaves the same picture as their Presents one after the other, and may
  // put the frame on screen at once instead of each rectangle on its own.
  // GUI thread only.
  virtual void PresentFrame(std::span<const PresentCall> frame) {
    for (const PresentCall& call : frame) Present(*call.bitmap, call.info);
  }

  // Lent frames: a target that shows whole frames from memory may lend the
  // worker a frame of that memory, so that an effect composing whole frames
  // writes each one where the target will show it, with no copy between.
  // LendFrame returns a bitmap of the target's size that nothing reads until
  // ShowLentFrame, which shows it as it is (every pixel must have been
  // written) and takes it back; null when the target lends none. The bitmap
  // stays valid until ShowLentFrame or the target's next other call. Both
  // calls on the GUI thread only; the worker writes the lent bitmap between
  // them.
  virtual Bitmap32* LendFrame() { return nullptr; }
  virtual void ShowLentFrame(const PresentInfo& info) { (void)info; }

  // Composed frames: a target that puts frames on screen from memory may
  // take a whole frame as its recipe and make it band by band where it shows
  // it. ShowComposedFrame returns false when the target does not; else the
  // frame is shown and the target may read the recipe's pictures until the
  // next present or SettleComposedFrame, which keeps the frame as a picture
  // of its own; the worker calls it before those pictures change or go.
  // Both on the GUI thread only.
  virtual bool ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) {
    (void)recipe;
    (void)info;
    return false;
  }
  virtual void SettleComposedFrame() {}
};

}  // namespace lf
