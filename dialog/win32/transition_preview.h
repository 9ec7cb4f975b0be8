#pragma once
// The Effects page's preview frame: a lowered-bevel frame of 121 x 97 (at 96
// DPI) holding a 119 x 95 picture, which plays the effect the user has just
// clicked, once, between two built-in pictures, through the slideshow's
// transition engine. A timer of its own starts the next preview only when
// the previous one has ended.

#include <windows.h>

#include <functional>
#include <memory>

namespace lf::win32 {

class TransitionPreview {
 public:
  // The effect number of the effect list's selected item (1..116), or 0
  // when nothing is selected.
  using SelectedEffect = std::function<int()>;

  // Creates the frame in `parent` at `frame` (96-DPI pixels of the
  // parent's client area, scaled to `dpi`), showing the second picture,
  // and starts its timer.
  TransitionPreview(HWND parent, const RECT& frame, UINT dpi, SelectedEffect selected);
  // Stops a running preview and waits for it.
  ~TransitionPreview();
  TransitionPreview(const TransitionPreview&) = delete;
  TransitionPreview& operator=(const TransitionPreview&) = delete;

  // The frame's window.
  HWND hwnd() const;
  // Moves and rescales the frame at another DPI.
  void Relayout(const RECT& frame, UINT dpi);
  // The effect list was clicked: a running preview stops, and the next
  // timer tick starts the selected effect.
  void EffectClicked();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lf::win32
