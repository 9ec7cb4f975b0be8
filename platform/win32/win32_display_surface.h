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
// Whole frames given as recipes skip the kept picture: the surface makes
// them on the GUI thread in bands of a couple of megabytes, each put on the
// window while it is still in the cache, and keeps the recipe for repaints
// and captures until the next present or until the worker settles it. Under
// Wine every call to the GUI thread and every repaint request costs tenths
// of a millisecond, and a 4K frame written whole and read back for the
// window costs two more trips through memory; made in bands, a frame costs
// one call and no trip.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/bitmap32.h"
#include "present/frame_recipe.h"
#include "present/present_target.h"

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
  // The kept picture. While a composed frame is on show it still holds what
  // came before; Capture gives what shows.
  const Bitmap32& picture() const { return picture_; }

  void Capture(Bitmap32& into) override;
  // Copies info.src of `bitmap` onto info.dst of the kept picture (nearest
  // pixel when the sizes differ) and marks that rectangle of the window for
  // repainting.
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override;
  // Copies every present of the frame into the kept picture and marks the
  // rectangle around them for one repaint: a frame of many rectangles costs
  // one call and one repaint, as a frame of one does.
  void PresentFrame(std::span<const PresentCall> frame) override;

  // Puts the frame on the window at once, band by band, and cancels the
  // repaints pending there; without a window the frame is made into the
  // kept picture. Declines a recipe of another size than the picture.
  bool ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) override;
  void SettleComposedFrame() override;

  // Repaints `area` of the window from what it shows (WM_PAINT); what lies
  // beyond the picture is left to the caller.
  void Paint(HDC dc, const RECT& area) const;

 private:
  // Copies one present into the kept picture.
  void Keep(const Bitmap32& bitmap, const PresentInfo& info);
  void Invalidate(Rect area) const;
  // Makes `area` of the composed frame band by band onto `dc`.
  void PaintComposed(HDC dc, Rect area) const;

  HWND window_ = nullptr;
  Bitmap32 picture_;
  // The frame on show when it is a composed one.
  std::optional<FrameRecipe> composed_;
  // The band a composed frame is made in; kept between frames.
  mutable Bitmap32 band_;
};

// Copies `area` of `bitmap` to the same place on `dc` (one GDI block copy).
void BlitRect(HDC dc, const Bitmap32& bitmap, Rect area);

// CaptureDesktop: copies `part` of the desktop (screen coordinates: the
// primary monitor's top left is (0, 0)), into `frame` at (0, 0), opaque;
// parts of the frame beyond `part` keep their pixels.
void CaptureDesktop(Bitmap32& frame, const RECT& part);

}  // namespace lf::win32
