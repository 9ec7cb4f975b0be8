#pragma once
// A window's display surface on X11: it keeps the picture the window shows,
// takes the transition's presents into it and puts the changed part on
// screen, through a shared-memory image (MIT-SHM) where the server offers
// one and a plain XPutImage otherwise. It repaints from the kept picture on
// Expose. GUI thread only.
//
// On the common visual (TrueColor, red, green and blue masks 0xFF0000,
// 0xFF00 and 0xFF in 32 bits, least significant byte first on a
// little-endian client) pixels go to the server as they are kept, through
// MIT-SHM where it is offered. Any other TrueColor visual (16-bit 5-6-5,
// 30-bit 10-10-10...) gets each changed part converted to its own layout and
// sent with a plain XPutImage.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/pixel_packing.h"
#include "present/present_target.h"

namespace lf::x11 {

// The layout of the pixels of `visual` at `depth` on `display`'s images, or
// nothing (and why, into `why`) when pictures cannot be shown on it.
std::optional<PixelLayout> VisualLayout(Display* display, const Visual* visual, int depth, std::string* why);

// Empty when pictures can be shown on windows of this visual and depth;
// otherwise why not.
std::string UnsupportedVisual(Display* display, const Visual* visual, int depth);

// Whether `layout` is the one frames are kept in, so that they go to the
// server unconverted.
bool IsKeptLayout(const PixelLayout& layout);

// LF_X11_NO_SHM set (to anything but empty or "0") forces the plain path.
bool SharedMemoryDisabledByEnvironment();

class X11Surface final : public PresentTarget {
 public:
  // `window` must have `visual` and `depth` (UnsupportedVisual empty).
  X11Surface(Display* display, Window window, Visual* visual, int depth, bool allow_shm);
  ~X11Surface() override;
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  // A black picture of this size; shows nothing until painted.
  void SetSize(int32_t width, int32_t height);
  const Bitmap32& picture() const { return picture_; }
  // Puts `r` of the kept picture on the window (Expose).
  void Repaint(const Rect& r);
  bool shm_in_use() const { return shm_image_ != nullptr; }
  // Whether pictures are converted to the visual's own layout on the way.
  bool converting() const { return packer_.has_value(); }

  // With timing on, the time between two frames of one effect is recorded (ms).
  void SetFrameTiming(bool on) { timing_ = on; }
  const std::vector<double>& frame_intervals() const { return intervals_; }

  void Capture(Bitmap32& into) override;
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override;
  // Copies every present of the frame into the kept picture, then puts the
  // rectangle around them on the window once.
  void PresentFrame(std::span<const PresentCall> frame) override;
  Bitmap32* LendFrame() override;
  void ShowLentFrame(const PresentInfo& info) override;
  // Through shared memory, makes the frame straight into the segment and
  // puts it on the window: no frame in memory of its own and no copy of it.
  // The kept picture catches up (a copy of the segment) only when a present
  // of part of the picture, a capture or a lent frame needs it.
  bool ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) override;
  void SettleComposedFrame() override;

 private:
  void AttachSharedMemory();
  void DetachSharedMemory();
  void Put(const Rect& r);
  void PutConverted(const Rect& clip);
  void NoteFrame(const PresentInfo& info);

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  bool allow_shm_;
  GC gc_;
  Bitmap32 picture_;
  Bitmap32 lent_;
  XShmSegmentInfo shm_{};
  XImage* shm_image_ = nullptr;
  // The segment holds a composed frame the kept picture does not.
  bool segment_ahead_ = false;
  // For a visual of another layout: the converter and its buffer.
  std::optional<PixelPacker> packer_;
  std::vector<uint8_t> converted_;

  bool timing_ = false;
  uint32_t last_frame_ = 0;
  double last_time_ = 0;
  std::vector<double> intervals_;
};

}  // namespace lf::x11
