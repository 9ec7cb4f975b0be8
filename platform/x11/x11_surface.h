#pragma once
// A window's display surface on X11: it keeps the picture the window shows,
// takes the transition's presents into it and puts the changed part on
// screen, through a shared-memory image (MIT-SHM) where the server offers
// one and a plain XPutImage otherwise. It repaints from the kept picture on
// Expose. GUI thread only.
//
// Pixels go to the server as they are kept: 32-bit BGRA in memory, which a
// TrueColor visual of depth 24 or 32 with red, green and blue masks
// 0xFF0000, 0xFF00 and 0xFF reads on a little-endian client and server.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bitmap32.h"
#include "present/present_target.h"

namespace lf::x11 {

// Empty when pictures can be shown on windows of this visual and depth;
// otherwise why not.
std::string UnsupportedVisual(Display* display, const Visual* visual, int depth);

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

  // With timing on, the time between two frames of one effect is recorded (ms).
  void SetFrameTiming(bool on) { timing_ = on; }
  const std::vector<double>& frame_intervals() const { return intervals_; }

  void Capture(Bitmap32& into) override;
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override;
  Bitmap32* LendFrame() override;
  void ShowLentFrame(const PresentInfo& info) override;

 private:
  void AttachSharedMemory();
  void DetachSharedMemory();
  void Put(const Rect& r);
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

  bool timing_ = false;
  uint32_t last_frame_ = 0;
  double last_time_ = 0;
  std::vector<double> intervals_;
};

}  // namespace lf::x11
