#pragma once
// A window's display surface: the picture the window shows, kept in memory
// so that the window repaints it and a transition can start from it.
//
// The kept picture changes only through presents. Each present marks its
// rectangle for repainting; the window's WM_PAINT, which must call Paint,
// copies it from the kept picture (a GDI block copy) when the GUI thread is
// next idle. So the window never shows, nor repaints, a picture before it
// was presented: a new frame reaches the screen only as the transition draws
// it, and the old picture of a transition is what the window showed, or was
// about to show, when the transition was asked for. All calls belong on the
// GUI thread.
//
// Whole frames can skip the copy: the surface lends a second picture of its
// size to a transition's worker, which composes a frame straight into it;
// showing it swaps the two pictures, so the window repaints from the memory
// the frame was composed in while the worker composes the next one into the
// other.

#include <windows.h>

#include <cstdint>

#include "gfx/bitmap32.h"
#include "platform/present_target.h"

namespace lf::win32 {

class DisplaySurface final : public PresentTarget {
 public:
  DisplaySurface() = default;
  // `window` (not owned) is where presents go; null keeps them in memory.
  explicit DisplaySurface(HWND window) : window_(window) {}

  void Attach(HWND window) { window_ = window; }
  HWND window() const { return window_; }

  // The kept picture's size; its pixels become black.
  void SetSize(int32_t width, int32_t height);
  const Bitmap32& picture() const { return picture_; }

  void Capture(Bitmap32& into) override;
  // Copies info.src of `bitmap` onto info.dst of the kept picture (nearest
  // pixel when the sizes differ) and marks that rectangle of the window for
  // repainting.
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override;

  Bitmap32* LendFrame() override;
  void ShowLentFrame(const PresentInfo& info) override;

  // Repaints `area` of the window from the kept picture (WM_PAINT); what
  // lies beyond the picture is left to the caller.
  void Paint(HDC dc, const RECT& area) const;

 private:
  void Invalidate(Rect area) const;

  HWND window_ = nullptr;
  Bitmap32 picture_;
  // The picture lent for the next whole frame. It is sized only when lent,
  // never while a worker may be writing it.
  Bitmap32 lent_;
};

// Copies `area` of `bitmap` to the same place on `dc` (one GDI block copy).
void BlitRect(HDC dc, const Bitmap32& bitmap, Rect area);

// CaptureDesktop: copies `part` of the desktop (screen coordinates: the
// primary monitor's top left is (0, 0)), into `frame` at (0, 0), opaque;
// parts of the frame beyond `part` keep their pixels.
void CaptureDesktop(Bitmap32& frame, const RECT& part);

}  // namespace lf::win32
