#include "dialog/win32/container.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>

namespace lf::win32 {
namespace {

// A high-contrast scheme, or any scheme whose faces are dark: its texts are
// light, for which neither the visual style's light page nor the usual
// link blue is a background or a colour.
bool DarkOrHighContrastScheme() {
  HIGHCONTRASTA contrast{};
  contrast.cbSize = sizeof contrast;
  if (SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0) {
    return true;
  }
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return GetRValue(face) * 299 + GetGValue(face) * 587 + GetBValue(face) * 114 < 128 * 1000;
}

// The body of a tab page as the current visual style draws it, or nothing
// without one (the classic look has the face colour there).
HBRUSH ThemedPageBrush(HWND window, SIZE size) {
  if (!IsAppThemed() || DarkOrHighContrastScheme() || size.cx <= 0 || size.cy <= 0) return nullptr;
  const HTHEME theme = OpenThemeData(window, L"TAB");
  if (theme == nullptr) return nullptr;
  const HDC screen = GetDC(window);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  RECT r{0, 0, size.cx, size.cy};
  FillRect(memory, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawThemeBackground(theme, memory, TABP_BODY, 0, &r, nullptr);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  CloseThemeData(theme);
  const HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

// Links are blue, the blue of the system's own links; such a scheme names
// its own colour for them.
COLORREF LinkColour() { return DarkOrHighContrastScheme() ? GetSysColor(COLOR_HOTLIGHT) : RGB(0, 102, 204); }

BOOL CALLBACK SendSysColorChange(HWND child, LPARAM) {
  SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

constexpr UINT_PTR kLinkSubclass = 0x4C4B;  // "LK"

// A link label for the keyboard: the focus shows as a dotted rectangle
// around its text, and Enter or Space opens it.
LRESULT CALLBACK LinkKeyboard(HWND link, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_GETDLGCODE:
      // Enter belongs to the link while it has the focus, not to the default button.
      if (lparam != 0 && reinterpret_cast<const MSG*>(lparam)->message == WM_KEYDOWN &&
          reinterpret_cast<const MSG*>(lparam)->wParam == VK_RETURN) {
        return DLGC_WANTMESSAGE;
      }
      return DefSubclassProc(link, message, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == VK_RETURN || wparam == VK_SPACE) {
        SendMessageA(GetParent(link), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(link), STN_CLICKED),
                     reinterpret_cast<LPARAM>(link));
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(link, nullptr, TRUE);
      break;
    case WM_PAINT: {
      const LRESULT result = DefSubclassProc(link, message, wparam, lparam);
      if (GetFocus() == link) {
        RECT r{};
        GetClientRect(link, &r);
        const HDC dc = GetDC(link);
        DrawFocusRect(dc, &r);
        ReleaseDC(link, dc);
      }
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(link, LinkKeyboard, kLinkSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(link, message, wparam, lparam);
}

constexpr UINT_PTR kGroupBoxSubclass = 0x4742;  // "GB"

void FollowSchemeForGroupBox(HWND box) {
  // A class list that names no class leaves the box no style to draw with
  // (a blank one: Wine stores no empty list); null ones give it back.
  if (DarkOrHighContrastScheme()) {
    SetWindowTheme(box, L" ", L" ");
  } else {
    SetWindowTheme(box, nullptr, nullptr);
  }
  InvalidateRect(box, nullptr, TRUE);
}

LRESULT CALLBACK GroupBoxScheme(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
      FollowSchemeForGroupBox(box);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, GroupBoxScheme, kGroupBoxSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wparam, lparam);
}

}  // namespace

void ControlHost::AddGroupBox(HWND box) {
  SetWindowSubclass(box, GroupBoxScheme, kGroupBoxSubclass, 0);
  FollowSchemeForGroupBox(box);
}

void ControlHost::AddLink(HWND label) {
  links_.push_back(label);
  SetWindowLongA(label, GWL_STYLE, GetWindowLongA(label, GWL_STYLE) | WS_TABSTOP);
  SetWindowSubclass(label, LinkKeyboard, kLinkSubclass, 0);
}

void ForwardSysColorChange(HWND window) {
  EnumChildWindows(window, SendSysColorChange, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void KeepFocusOverActivation(HWND window, WPARAM activation, HWND& remembered) {
  if (LOWORD(activation) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window, focus)) remembered = focus;
    return;
  }
  HWND target = remembered;
  if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target)) {
    target = GetNextDlgTabItem(window, nullptr, FALSE);
  }
  if (target != nullptr) SetFocus(target);
}

ControlHost::~ControlHost() {
  if (page_brush_ != nullptr) DeleteObject(page_brush_);
}

bool ControlHost::IsLink(HWND window) const {
  return window != nullptr && std::find(links_.begin(), links_.end(), window) != links_.end();
}

void ControlHost::BackgroundChanged() {
  if (page_brush_ != nullptr) DeleteObject(page_brush_);
  page_brush_ = nullptr;
  page_brush_size_ = {};
  if (hwnd() != nullptr) InvalidateRect(hwnd(), nullptr, TRUE);
}

HBRUSH ControlHost::BackgroundBrush() {
  if (face_ != Face::kTabPage) return GetSysColorBrush(COLOR_BTNFACE);
  RECT client{};
  GetClientRect(hwnd(), &client);
  const SIZE size{client.right, client.bottom};
  if (page_brush_ == nullptr || size.cx != page_brush_size_.cx || size.cy != page_brush_size_.cy) {
    if (page_brush_ != nullptr) DeleteObject(page_brush_);
    page_brush_ = ThemedPageBrush(hwnd(), size);
    page_brush_size_ = size;
  }
  return page_brush_ != nullptr ? page_brush_ : GetSysColorBrush(COLOR_BTNFACE);
}

void ControlHost::PaintBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  POINT old_origin{};
  SetBrushOrgEx(dc, 0, 0, &old_origin);
  FillRect(dc, &client, BackgroundBrush());
  SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
  if (face_ == Face::kBevel) {
    // A lowered bevel one pixel wide at 96 DPI.
    const int width = std::max(1, MulDiv(1, static_cast<int>(WindowDpi(hwnd())), 96));
    for (int i = 0; i < width; ++i) {
      DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
      InflateRect(&client, -1, -1);
    }
  }
}

bool ControlHost::OnEraseBackground(HDC dc) {
  PaintBackground(dc);
  return true;
}

HBRUSH ControlHost::OnControlColor(HDC dc, HWND control) {
  SetBkMode(dc, TRANSPARENT);
  // The text colour of the scheme's faces, which the background is: the
  // device context's own default is black whatever the scheme.
  SetTextColor(dc, IsLink(control) ? LinkColour() : GetSysColor(COLOR_BTNTEXT));
  // The control paints from its own corner: the brush starts where the
  // host's background would be under it.
  POINT at{0, 0};
  MapWindowPoints(control, hwnd(), &at, 1);
  SetBrushOrgEx(dc, -at.x, -at.y, nullptr);
  return BackgroundBrush();
}

bool ControlHost::OnSetCursor(HWND under, int hit_test) {
  if (hit_test != HTCLIENT || !IsLink(under)) return false;
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  return true;
}

LRESULT ControlHost::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PRINTCLIENT:
      // Themed controls ask for the background under them this way.
      PaintBackground(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_SYSCOLORCHANGE:
      BackgroundChanged();
      // Only top-level windows hear of it; their controls must be told.
      if ((GetWindowLongA(hwnd(), GWL_STYLE) & WS_CHILD) == 0) ForwardSysColorChange(hwnd());
      break;
    case WM_THEMECHANGED:
    case WM_SIZE:
      BackgroundChanged();
      break;
    default:
      break;
  }
  return Window::OnMessage(message, wparam, lparam);
}

bool Container::OnCommand(int id, int code, HWND control) {
  SendMessageA(sink_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
  return true;
}

bool Container::OnNotify(const NMHDR& header, LRESULT& result) {
  result = SendMessageA(sink_, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  return true;
}

void Container::OnControlScroll(HWND control, int code, bool horizontal) {
  SendMessageA(sink_, horizontal ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(control));
}

bool Container::OnDrawItem(const DRAWITEMSTRUCT& item) {
  return SendMessageA(sink_, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool Container::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  return SendMessageA(sink_, WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)) != 0;
}

}  // namespace lf::win32
