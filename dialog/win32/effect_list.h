#pragma once
// The effect list: an owner-drawn list box of the 116 effect names, each
// with a check box drawn before its name. A click on the check box or the
// Space key toggles the item; a click on the name only selects it (and the
// selection plays the effect in the preview). Each item's data is 1 when it
// is checked, so the list can be read from outside as well.

#include <windows.h>

#include <cstdint>

#include "config/panel_state.h"

namespace lf::win32 {

class EffectList {
 public:
  EffectList() = default;
  ~EffectList();
  EffectList(const EffectList&) = delete;
  EffectList& operator=(const EffectList&) = delete;

  // Fills `list` with the catalogue's names and shows the checks of `panel`,
  // which the list then changes.
  void Attach(HWND list, PanelState& panel);
  HWND hwnd() const { return list_; }

  // The checks changed elsewhere (Select All, the panel's filling).
  void Refresh();
  void SetItemHeight(uint32_t dpi);
  // The effect number of the selected item, 0 when none is selected.
  int SelectedEffect() const;

  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  static LRESULT CALLBACK Subclass(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                   DWORD_PTR self);
  void Toggle(int index);
  // The check box's square in an item's rectangle.
  RECT CheckBoxOf(const RECT& item) const;

  HWND list_ = nullptr;
  PanelState* panel_ = nullptr;
  uint32_t dpi_ = 96;
};

}  // namespace lf::win32
