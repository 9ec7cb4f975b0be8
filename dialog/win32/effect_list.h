#pragma once
// The effect list: a list view of the 116 effect names in one column, each
// with the list view's own check box. The check state lives in the items
// (their state image), where screen readers and other programs read it; a
// click on the check box or the Space key toggles it, a click on the name
// only selects it (and the selection plays the effect in the preview). The
// check boxes are drawn at the dialog's scale, which also keeps the rows
// at the panel's item height.

#include <windows.h>

#include <commctrl.h>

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
  // Check boxes, rows and the column for `dpi`, after the list was placed.
  void Layout(uint32_t dpi);
  // The effect number of the selected item, 0 when none is selected.
  int SelectedEffect() const;

  // The list's LVN_ITEMCHANGED: a check the user changed goes to the panel.
  // True when an item became the selected one.
  bool ItemChanged(const NMLISTVIEW& change);

 private:
  static LRESULT CALLBACK Subclass(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                   DWORD_PTR self);
  // The unchecked and checked images in the system's current colours and style.
  void MakeCheckImages();
  void SetCheck(int index, bool checked);

  HWND list_ = nullptr;
  PanelState* panel_ = nullptr;
  HIMAGELIST checks_ = nullptr;
  uint32_t dpi_ = 96;
  // Set while the list itself changes checks: its notifications are not the user's.
  bool setting_ = false;
};

}  // namespace lf::win32
