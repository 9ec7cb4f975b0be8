/*
 * Keeps a tab control and the five page windows beneath it in step. Attach records the windows and
 * installs a message hook on this thread. Rebuild makes one tab per visible page and selects the
 * first, and Show hides every page except the selected tab's. The tabs_ vector maps each tab index
 * to its Page, which in turn indexes pages_, so Rebuild must run after Attach and before Show or
 * Step. Ctrl+Tab reaches Step through the hook by way of one file-level pointer, so only the
 * instance that attached last receives it.
 */
#include "dialog/win32/page_tabs.h"

#include <commctrl.h>

#include <optional>
#include <string>

#include "config/panel_layout.h"
#include "config/panel_view.h"

namespace lf::win32 {
namespace {

// The one page control whose dialog takes Ctrl+Tab (one dialog a process).
PageTabs* g_keys_target = nullptr;

// True for the ancestor itself as well, since IsChild is false when both handles name the same
// window.
bool Inside(HWND window, HWND ancestor) { return window == ancestor || IsChild(ancestor, window); }

}  // namespace

PageTabs::~PageTabs() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  // Clears the shared pointer only while it still names this instance, so a later-attached
  // instance keeps its keys.
  if (g_keys_target == this) g_keys_target = nullptr;
}

void PageTabs::Attach(HWND dialog, HWND tab_control, const std::array<HWND, 5>& pages) {
  dialog_ = dialog;
  tab_ = tab_control;
  pages_ = pages;
  g_keys_target = this;
  // The hook is installed at most once per instance, and a repeated Attach only retargets the
  // shared pointer. WH_GETMESSAGE on this thread sees keys as they leave the queue, before the
  // dialog handles them.
  if (hook_ == nullptr) hook_ = SetWindowsHookExA(WH_GETMESSAGE, &PageTabs::KeyHook, nullptr, GetCurrentThreadId());
}

void PageTabs::Rebuild(const PanelState& panel) {
  SendMessageA(tab_, TCM_DELETEALLITEMS, 0, 0);
  tabs_.clear();
  for (const Page page : {Page::kGeneral, Page::kPosition, Page::kEffects, Page::kSound, Page::kBehavior}) {
    if (!panel.page_visible(page)) continue;
    std::string caption(RowOf(PageItem(page)).caption);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageA(tab_, TCM_INSERTITEMA, tabs_.size(), reinterpret_cast<LPARAM>(&item));
    tabs_.push_back(page);
  }
  // With no visible page, Show(-1) hides every page and selects no tab.
  Show(tabs_.empty() ? -1 : 0);
}

void PageTabs::Layout(uint32_t dpi, const Rect& page) {
  SendMessageA(tab_, TCM_SETITEMSIZE, 0, MAKELPARAM(ScaleLength(kTabWidth, dpi), ScaleLength(kTabHeight, dpi)));
  RECT r{};
  GetWindowRect(tab_, &r);
  const HRGN region = CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top);
  const HRGN hole = CreateRectRgn(page.left, page.top, page.right, page.bottom);
  // Region coordinates are relative to the tab control's window. A 300x200 control with page
  // {4,24,296,196} keeps only the tab strip and a frame.
  CombineRgn(region, region, hole, RGN_DIFF);
  DeleteObject(hole);
  // The system owns the region from here on.
  SetWindowRgn(tab_, region, TRUE);
}

void PageTabs::Show(int tab) {
  if (tab >= 0) SendMessageA(tab_, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  // A tab of -1, which is what TCM_GETCURSEL returns with no selection, shows no page.
  const std::optional<Page> shown = tab >= 0 ? std::optional<Page>(tabs_[static_cast<size_t>(tab)]) : std::nullopt;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (shown && static_cast<size_t>(*shown) == i) continue;
    ShowWindow(pages_[i], SW_HIDE);
  }
  if (shown) ShowWindow(pages_[static_cast<size_t>(*shown)], SW_SHOW);
}

void PageTabs::SelectionChanged() { Show(static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0))); }

void PageTabs::Step(bool backwards) {
  const int count = static_cast<int>(tabs_.size());
  if (count == 0) return;
  const int from = static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0));
  // Going backwards adds count - 1, which is minus one modulo count. With 3 tabs, backwards from 0
  // gives 2, and forwards from 2 gives 0. With no selection, counting starts at tab 0.
  const int to = ((from < 0 ? 0 : from) + (backwards ? count - 1 : 1)) % count;
  const HWND focus = GetFocus();
  // Measured before Show hides the old page, while the focus can still lie on it.
  const bool focus_on_page =
      from >= 0 && Inside(focus, pages_[static_cast<size_t>(tabs_[static_cast<size_t>(from)])]);
  Show(to);
  // As in the system's property sheets: the focus stays on the tabs, or
  // goes from the old page to the first control of the new one.
  if (focus_on_page) {
    // The control after the tab control in tab order is taken as the new page's first control. If
    // it lies outside that page, the focus goes to the tabs.
    const HWND first = GetNextDlgTabItem(dialog_, tab_, FALSE);
    SetFocus(first != nullptr && IsChild(pages_[static_cast<size_t>(tabs_[static_cast<size_t>(to)])], first) ? first : tab_);
  }
}

LRESULT CALLBACK PageTabs::KeyHook(int code, WPARAM wparam, LPARAM lparam) {
  auto* m = reinterpret_cast<MSG*>(lparam);
  // Only PM_REMOVE calls act, so a key merely peeked at is not stepped on twice. 0x8000 is the
  // key-down bit.
  if (code == HC_ACTION && wparam == PM_REMOVE && g_keys_target != nullptr && m->message == WM_KEYDOWN &&
      m->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) != 0 && IsWindowEnabled(g_keys_target->dialog_) &&
      Inside(m->hwnd, g_keys_target->dialog_)) {
    g_keys_target->Step((GetKeyState(VK_SHIFT) & 0x8000) != 0);
    // Taken: the dialog's own Tab handling must not see it as well.
    m->message = WM_NULL;
  }
  const PageTabs* self = g_keys_target;
  return CallNextHookEx(self != nullptr ? self->hook_ : nullptr, code, wparam, lparam);
}

}  // namespace lf::win32
