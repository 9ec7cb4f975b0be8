#include "dialog/win32/effect_list.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <string>

#include "config/panel_layout.h"
#include "trans/catalogue.h"

namespace lf::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 1;
// The check box and the gaps around it, at 96 DPI.
constexpr int32_t kBoxSize = 13, kBoxMargin = 2, kTextGap = 4;

using ThemeForDpiFn = HTHEME(WINAPI*)(HWND, LPCWSTR, UINT);

// The visual style's check box at the list's DPI where the system can tell
// one (newer systems), else at the system's.
HTHEME OpenButtonTheme(HWND window, uint32_t dpi) {
  if (!IsAppThemed()) return nullptr;
  static const auto for_dpi = reinterpret_cast<ThemeForDpiFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("uxtheme.dll"), "OpenThemeDataForDpi")));
  return for_dpi != nullptr ? for_dpi(window, L"BUTTON", dpi) : OpenThemeData(window, L"BUTTON");
}

}  // namespace

EffectList::~EffectList() {
  if (list_ != nullptr && IsWindow(list_)) RemoveWindowSubclass(list_, &EffectList::Subclass, kSubclassId);
}

void EffectList::Attach(HWND list, PanelState& panel) {
  list_ = list;
  panel_ = &panel;
  SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
  for (const EffectEntry& e : EffectCatalogue()) {
    SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(e.name).c_str()));
  }
  SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
  SetWindowSubclass(list_, &EffectList::Subclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  Refresh();
}

void EffectList::Refresh() {
  const std::vector<bool>& checks = panel_->effects();
  for (size_t i = 0; i < checks.size(); ++i) {
    SendMessageA(list_, LB_SETITEMDATA, i, checks[i] ? 1 : 0);
  }
  InvalidateRect(list_, nullptr, TRUE);
}

void EffectList::SetItemHeight(uint32_t dpi) {
  dpi_ = dpi;
  SendMessageA(list_, LB_SETITEMHEIGHT, 0, ScaleLength(kEffectItemHeight, dpi));
  InvalidateRect(list_, nullptr, TRUE);
}

int EffectList::SelectedEffect() const {
  const LRESULT selected = SendMessageA(list_, LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? 0 : static_cast<int>(selected) + 1;
}

void EffectList::Toggle(int index) {
  if (index < 0 || static_cast<size_t>(index) >= panel_->effects().size()) return;
  panel_->ToggleEffect(static_cast<size_t>(index));
  SendMessageA(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), panel_->effects()[index] ? 1 : 0);
  RECT r{};
  if (SendMessageA(list_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR) {
    InvalidateRect(list_, &r, TRUE);
  }
}

RECT EffectList::CheckBoxOf(const RECT& item) const {
  const int size = ScaleLength(kBoxSize, dpi_);
  const int left = item.left + ScaleLength(kBoxMargin, dpi_);
  const int top = item.top + (item.bottom - item.top - size) / 2;
  return RECT{left, top, left + size, top + size};
}

void EffectList::Draw(const DRAWITEMSTRUCT& item) const {
  if (item.itemID == static_cast<UINT>(-1)) return;
  const HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool checked = SendMessageA(list_, LB_GETITEMDATA, item.itemID, 0) == 1;
  const RECT box = CheckBoxOf(item.rcItem);

  RECT text = item.rcItem;
  text.left = box.right + ScaleLength(kBoxMargin, dpi_);
  RECT around = item.rcItem;
  around.right = text.left;
  FillRect(dc, &around, GetSysColorBrush(COLOR_WINDOW));
  FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  RECT glyph = box;
  if (const HTHEME theme = OpenButtonTheme(list_, dpi_)) {
    DrawThemeBackground(theme, dc, BP_CHECKBOX, checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL, &glyph, nullptr);
    CloseThemeData(theme);
  } else {
    DrawFrameControl(dc, &glyph, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
  }

  const auto names = EffectCatalogue();
  if (item.itemID < names.size()) {
    const std::string name(names[item.itemID].name);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT inner = text;
    inner.left += ScaleLength(kTextGap, dpi_) - ScaleLength(kBoxMargin, dpi_);
    DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &inner,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

LRESULT CALLBACK EffectList::Subclass(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                      DWORD_PTR self_data) {
  auto* self = reinterpret_cast<EffectList*>(self_data);
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) {
        self->Toggle(static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)));
        return 0;
      }
      break;
    case WM_CHAR:
      if (wparam == ' ') return 0;  // the toggle, not a search for a name
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The list selects the item first; a click on its check box also toggles it.
      const LRESULT result = DefSubclassProc(list, message, wparam, lparam);
      const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      const LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
      if (HIWORD(hit) == 0) {
        RECT r{};
        SendMessageA(list, LB_GETITEMRECT, LOWORD(hit), reinterpret_cast<LPARAM>(&r));
        const RECT box = self->CheckBoxOf(r);
        if (p.x < box.right + ScaleLength(kBoxMargin, self->dpi_)) self->Toggle(LOWORD(hit));
      }
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, &EffectList::Subclass, kSubclassId);
      self->list_ = nullptr;
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

}  // namespace lf::win32
