#pragma once
// Windows that hold the dialog's controls. A ControlHost paints its
// background (the dialog's face colour, or the body of a tab page as the
// visual style draws it), gives its labels, check boxes, radio buttons,
// group boxes and track bars that same background, so they look transparent
// on it, and shows its links in the link colour with the hand cursor. A
// Container is a child ControlHost that hands its controls' notifications
// to the dialog.

#include <windows.h>

#include <vector>

#include "platform/win32/window.h"

namespace lf::win32 {

// WM_ACTIVATE of a dialog-like window, as the system's dialogs handle it:
// the control with the focus is remembered when the window is left and has
// it again when the window comes back (the first control, the first time).
void KeepFocusOverActivation(HWND window, WPARAM activation, HWND& remembered);

// WM_SYSCOLORCHANGE of a top-level window: handed to every window inside it
// (common controls and the hosts' brushes follow the new colours) and the
// whole window painted again.
void ForwardSysColorChange(HWND window);

class ControlHost : public Window {
 public:
  enum class Face { kDialog, kBevel, kTabPage };

  explicit ControlHost(Face face = Face::kDialog) : face_(face) {}
  ~ControlHost() override;

  // A label that is a link: link colour, hand cursor, and for the keyboard
  // a tab stop with a focus rectangle that Enter or Space opens, as a click
  // does (STN_CLICKED to its parent).
  void AddLink(HWND label);
  // A group box of the window whose caption follows the colour scheme: in a
  // dark or high-contrast scheme it is drawn without the visual style, whose
  // own dark caption colour would vanish there, in the scheme's text colour
  // that this window answers with; in other schemes the style draws it.
  static void AddGroupBox(HWND box);
  // The window's DPI changed or it was resized: its background is drawn again.
  void BackgroundChanged();

 protected:
  bool OnEraseBackground(HDC dc) override;
  HBRUSH OnControlColor(HDC dc, HWND control) override;
  bool OnSetCursor(HWND under, int hit_test) override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  bool IsLink(HWND window) const;
  void PaintBackground(HDC dc);
  // The brush that paints the background at the window's own coordinates:
  // the face colour, or a picture of the themed page.
  HBRUSH BackgroundBrush();

  Face face_;
  std::vector<HWND> links_;
  HBRUSH page_brush_ = nullptr;
  SIZE page_brush_size_{};
};

class Container final : public ControlHost {
 public:
  using ControlHost::ControlHost;
  // Where the controls' notifications go.
  void SetSink(HWND sink) { sink_ = sink; }

 protected:
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnControlScroll(HWND control, int code, bool horizontal) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMeasureItem(MEASUREITEMSTRUCT& item) override;

 private:
  HWND sink_ = nullptr;
};

}  // namespace lf::win32
