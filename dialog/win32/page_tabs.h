#pragma once
// The page control: a tab control with a tab for each page the payload
// leaves visible, and the page windows under it, of which the selected
// one is shown. The tab control is first in keyboard order, and the shown
// page's controls follow it, so the tab control keeps no window of its own
// over the page area (a window region leaves it out). Ctrl+Tab and
// Ctrl+Shift+Tab switch pages wherever the focus is in the dialog.

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "config/panel_state.h"
#include "gfx/rect.h"

namespace lf::win32 {

class PageTabs {
 public:
  PageTabs() = default;
  ~PageTabs();
  PageTabs(const PageTabs&) = delete;
  PageTabs& operator=(const PageTabs&) = delete;

  // `pages` in the order of Page; `dialog` is the window whose keys switch pages.
  void Attach(HWND dialog, HWND tab_control, const std::array<HWND, 5>& pages);
  // One tab for each visible page, the first one selected.
  void Rebuild(const PanelState& panel);
  // The tabs' size and the tab control's window region at `dpi`; `page`
  // is where the pages lie in the tab control.
  void Layout(uint32_t dpi, const Rect& page);

  // The tab control's selection changed (TCN_SELCHANGE).
  void SelectionChanged();
  // The next (or previous) page, as Ctrl+Tab (Ctrl+Shift+Tab) does.
  void Step(bool backwards);

 private:
  static LRESULT CALLBACK KeyHook(int code, WPARAM wparam, LPARAM lparam);
  void Show(int tab);

  HWND dialog_ = nullptr;
  HWND tab_ = nullptr;
  std::array<HWND, 5> pages_{};
  std::vector<Page> tabs_;  // the page of each tab
  HHOOK hook_ = nullptr;
};

}  // namespace lf::win32
