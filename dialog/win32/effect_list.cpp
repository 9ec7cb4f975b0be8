#include "dialog/win32/effect_list.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <string>

#include "config/panel_layout.h"
#include "trans/catalogue.h"

namespace lf::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 1;
// The check box's side at 96 DPI.
constexpr int32_t kBoxSize = 13;
// The list view's state images: 1 unchecked, 2 checked.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1), kChecked = INDEXTOSTATEIMAGEMASK(2);

using ThemeForDpiFn = HTHEME(WINAPI*)(HWND, LPCWSTR, UINT);

// The visual style's check box at the list's DPI where the system can tell
// one (newer systems), else at the system's.
HTHEME OpenButtonTheme(HWND window, uint32_t dpi) {
  if (!IsAppThemed()) return nullptr;
  static const auto for_dpi = reinterpret_cast<ThemeForDpiFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("uxtheme.dll"), "OpenThemeDataForDpi")));
  return for_dpi != nullptr ? for_dpi(window, L"BUTTON", dpi) : OpenThemeData(window, L"BUTTON");
}

// One state image: the check box centred on the list's background.
HBITMAP DrawCheckImage(HWND list, uint32_t dpi, SIZE size, bool checked) {
  const HDC screen = GetDC(list);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, size.cx, size.cy};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  const int side = ScaleLength(kBoxSize, dpi);
  const int left = (size.cx - side) / 2, top = (size.cy - side) / 2;
  RECT box{left, top, left + side, top + side};
  if (const HTHEME theme = OpenButtonTheme(list, dpi)) {
    DrawThemeBackground(theme, dc, BP_CHECKBOX, checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL, &box, nullptr);
    CloseThemeData(theme);
  } else {
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(list, screen);
  return bitmap;
}

}  // namespace

EffectList::~EffectList() {
  if (list_ != nullptr && IsWindow(list_)) RemoveWindowSubclass(list_, &EffectList::Subclass, kSubclassId);
  // The list shares its image lists (LVS_SHAREIMAGELISTS): the check images are ours to free.
  if (checks_ != nullptr) ImageList_Destroy(checks_);
}

void EffectList::Attach(HWND list, PanelState& panel) {
  list_ = list;
  panel_ = &panel;
  setting_ = true;
  SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  ListView_InsertColumn(list_, 0, &column);
  const auto names = EffectCatalogue();
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name(names[i].name);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
  setting_ = false;
  SetWindowSubclass(list_, &EffectList::Subclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  Refresh();
}

void EffectList::SetCheck(int index, bool checked) {
  setting_ = true;
  ListView_SetItemState(list_, index, checked ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
  setting_ = false;
}

void EffectList::Refresh() {
  const std::vector<bool>& checks = panel_->effects();
  for (size_t i = 0; i < checks.size(); ++i) SetCheck(static_cast<int>(i), checks[i]);
}

void EffectList::MakeCheckImages() {
  // Rows are as high as the tallest image and the text, plus the list's
  // own line: one pixel less than the panel's item height.
  const SIZE size{ScaleLength(kEffectItemHeight, dpi_), ScaleLength(kEffectItemHeight, dpi_) - 1};
  const HIMAGELIST images = ImageList_Create(size.cx, size.cy, ILC_COLOR24, 2, 0);
  if (images == nullptr) return;
  for (const bool checked : {false, true}) {
    const HBITMAP bitmap = DrawCheckImage(list_, dpi_, size, checked);
    ImageList_Add(images, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  // The first old list is the one the list view made for its check boxes;
  // the others were ours.
  const HIMAGELIST old = ListView_SetImageList(list_, images, LVSIL_STATE);
  if (old != nullptr) ImageList_Destroy(old);
  checks_ = images;
}

void EffectList::Layout(uint32_t dpi) {
  dpi_ = dpi;
  MakeCheckImages();
  // One column across the list, beside its scroll bar.
  RECT client{};
  GetClientRect(list_, &client);
  const bool scrolls = (GetWindowLongA(list_, GWL_STYLE) & WS_VSCROLL) != 0;
  ListView_SetColumnWidth(list_, 0, client.right - (scrolls ? 0 : GetSystemMetrics(SM_CXVSCROLL)));
  InvalidateRect(list_, nullptr, TRUE);
}

int EffectList::SelectedEffect() const {
  const int selected = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  return selected < 0 ? 0 : selected + 1;
}

bool EffectList::ItemChanged(const NMLISTVIEW& change) {
  if (change.iItem < 0 || (change.uChanged & LVIF_STATE) == 0) return false;
  const auto index = static_cast<size_t>(change.iItem);
  if (!setting_ && (change.uNewState & LVIS_STATEIMAGEMASK) != (change.uOldState & LVIS_STATEIMAGEMASK) &&
      index < panel_->effects().size()) {
    const bool checked = (change.uNewState & LVIS_STATEIMAGEMASK) == kChecked;
    if (panel_->effects()[index] != checked) panel_->ToggleEffect(index);
  }
  return (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0;
}

LRESULT CALLBACK EffectList::Subclass(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                      DWORD_PTR self_data) {
  auto* self = reinterpret_cast<EffectList*>(self_data);
  switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED: {
      // The check boxes are pictures: drawn again in the new colours.
      const LRESULT result = DefSubclassProc(list, message, wparam, lparam);
      self->MakeCheckImages();
      InvalidateRect(list, nullptr, TRUE);
      return result;
    }
    case WM_NCDESTROY:
      // The check images are ours: taken back before the list could free them.
      ListView_SetImageList(list, nullptr, LVSIL_STATE);
      if (self->checks_ != nullptr) ImageList_Destroy(self->checks_);
      self->checks_ = nullptr;
      RemoveWindowSubclass(list, &EffectList::Subclass, kSubclassId);
      self->list_ = nullptr;
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

}  // namespace lf::win32
