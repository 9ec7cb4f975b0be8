#pragma once
// The standard controls of the dialog's layout tables: the window class and
// styles of each kind, the dialog's fonts at a DPI, and placing a control at
// its scaled rectangle.

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "config/panel_layout.h"

namespace lf::win32 {

// Creates a control of a system class for `kind` (labels, buttons, the tab
// control, the spin edit's parts, the track bar, the effect list), with the
// window identifier `id`, at no size; `group` starts a new keyboard group
// (the arrow keys move inside one). Throws std::system_error when the system
// refuses.
HWND CreateControl(ControlKind kind, int id, std::string_view caption, HWND parent, bool group);

// Tahoma at the dialog's size, underlined for links, and the About window's
// bold title, at one DPI.
class DialogFonts {
 public:
  DialogFonts() = default;
  ~DialogFonts();
  DialogFonts(const DialogFonts&) = delete;
  DialogFonts& operator=(const DialogFonts&) = delete;
  DialogFonts(DialogFonts&& other) noexcept;
  DialogFonts& operator=(DialogFonts&& other) noexcept;

  static DialogFonts At(uint32_t dpi);
  HFONT For(ControlKind kind) const;

 private:
  void Release();
  HFONT normal_ = nullptr;
  HFONT link_ = nullptr;
  HFONT title_ = nullptr;
};

// Moves `window` to `r` in its parent's client area and gives it `font`.
void PlaceControl(HWND window, const Rect& r, HFONT font);

// A link's width: its text's, at most `r`'s.
Rect FitLinkToText(HWND link, const Rect& r);

}  // namespace lf::win32
