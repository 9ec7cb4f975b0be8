/*
 * Creates the dialog's system controls and fonts and places them. Each ControlKind maps, through a
 * table, to a window class and its styles. CreateControl makes a visible child at zero size with
 * the given ID. PlaceControl later gives it a rectangle and font. DialogFonts owns three GDI fonts
 * made at one DPI and deletes them itself. A move leaves the source holding null handles, and For
 * picks the right font for a kind. FitLinkToText trims a link's rectangle to its measured text, so
 * the clickable area ends at the text.
 */
#include "dialog/win32/control_factory.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/win32/window.h"

namespace lf::win32 {
namespace {

// One row per kind: window class, base styles and extended styles added at creation.
struct KindClass {
  ControlKind kind;
  const char* window_class;
  DWORD style;
  DWORD ex_style;
};

// Radio buttons get their tab stop from the dialog (only the checked one of
// a group has it, so Tab lands on the choice, not on the group's first).
constexpr KindClass kKindClasses[] = {
    {ControlKind::kLabel, "STATIC", SS_LEFT, 0},
    {ControlKind::kLinkLabel, "STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY | SS_ENDELLIPSIS, 0},
    {ControlKind::kTitleLabel, "STATIC", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0},
    {ControlKind::kWrapLabel, "STATIC", SS_LEFT | SS_NOPREFIX, 0},
    {ControlKind::kTabControl, WC_TABCONTROLA, TCS_FIXEDWIDTH | TCS_HOTTRACK | TCS_FOCUSONBUTTONDOWN | WS_TABSTOP, 0},
    {ControlKind::kGroupBox, "BUTTON", BS_GROUPBOX, 0},
    {ControlKind::kButton, "BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0},
    {ControlKind::kDefaultButton, "BUTTON", BS_DEFPUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0},
    {ControlKind::kRadioButton, "BUTTON", BS_RADIOBUTTON, 0},
    {ControlKind::kCheckBox, "BUTTON", BS_CHECKBOX | WS_TABSTOP, 0},
    {ControlKind::kSpinEdit, "EDIT", ES_LEFT | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {ControlKind::kUpDown, UPDOWN_CLASSA, UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_HOTTRACK, 0},
    {ControlKind::kTrackBar, TRACKBAR_CLASSA, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP, 0},
    {ControlKind::kCheckList, WC_LISTVIEWA,
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_TABSTOP,
     WS_EX_CLIENTEDGE},
};

// A linear search of the table; a kind absent from it, such as kCount, throws logic_error.
const KindClass& ClassOf(ControlKind kind) {
  for (const KindClass& k : kKindClasses) {
    if (k.kind == kind) return k;
  }
  throw std::logic_error("no system control for this kind");
}

HFONT MakeFont(int height, int weight, bool underline) {
  // A negative height asks GDI for that character height rather than cell height.
  return CreateFontA(-height, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     std::string(kDialogFontFace).c_str());
}

}  // namespace

HWND CreateControl(ControlKind kind, int id, std::string_view caption, HWND parent, bool group) {
  const KindClass& k = ClassOf(kind);
  // WS_GROUP starts a new group for Tab and arrow-key movement; for a child window the HMENU
  // argument carries its control ID.
  const HWND control = CreateWindowExA(
      k.ex_style, k.window_class, std::string(caption).c_str(), WS_CHILD | WS_VISIBLE | k.style | (group ? WS_GROUP : 0),
      0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) {
    // Creation failure is reported with the system error code from GetLastError.
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
  }
  return control;
}

DialogFonts::~DialogFonts() { Release(); }

// The source is left with null handles, so its destructor deletes nothing.
DialogFonts::DialogFonts(DialogFonts&& other) noexcept
    : normal_(std::exchange(other.normal_, nullptr)),
      link_(std::exchange(other.link_, nullptr)),
      title_(std::exchange(other.title_, nullptr)) {}

DialogFonts& DialogFonts::operator=(DialogFonts&& other) noexcept {
  // Without this check Release would delete the very fonts about to be taken over.
  if (this != &other) {
    Release();
    normal_ = std::exchange(other.normal_, nullptr);
    link_ = std::exchange(other.link_, nullptr);
    title_ = std::exchange(other.title_, nullptr);
  }
  return *this;
}

void DialogFonts::Release() {
  // Every handle is null afterwards, so a second Release or the destructor deletes nothing twice.
  for (HFONT* f : {&normal_, &link_, &title_}) {
    if (*f != nullptr) DeleteObject(*f);
    *f = nullptr;
  }
}

DialogFonts DialogFonts::At(uint32_t dpi) {
  DialogFonts fonts;
  // The link font matches the normal one except for the underline; the title font is bold at its
  // own height.
  fonts.normal_ = MakeFont(ScaleLength(kDialogFontHeight, dpi), FW_NORMAL, false);
  fonts.link_ = MakeFont(ScaleLength(kDialogFontHeight, dpi), FW_NORMAL, true);
  fonts.title_ = MakeFont(ScaleLength(kTitleFontHeight, dpi), FW_BOLD, false);
  return fonts;
}

HFONT DialogFonts::For(ControlKind kind) const {
  if (kind == ControlKind::kLinkLabel) return link_;
  if (kind == ControlKind::kTitleLabel) return title_;
  return normal_;
}

void PlaceControl(HWND window, const Rect& r, HFONT font) {
  SetWindowPos(window, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // A null font leaves the control's current one; FALSE skips the redraw, which the InvalidateRect
  // below does instead.
  if (font != nullptr) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  InvalidateRect(window, nullptr, TRUE);
}

Rect FitLinkToText(HWND link, const Rect& r) {
  const int length = GetWindowTextLengthA(link);
  // The buffer has room for the terminating null that GetWindowTextA writes, then is cut back to
  // the text's length.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(link, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  const HDC dc = GetDC(link);
  // The text is measured in the link's own font, so the width matches what the label draws.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(link, WM_GETFONT, 0, 0)));
  RECT extent{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), length, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(link, dc);
  // A little room: the label draws its text wrapped, and a word that meets
  // the edge exactly would lose its last letter to the next line.
  Rect fitted = r;
  // The width never exceeds r's: for r 200 wide and text 120 wide plus margin m, the result is
  // min(200, 120 + m).
  fitted.right = r.left + std::min<int32_t>(r.width(), extent.right + ScaleLength(3, WindowDpi(link)));
  return fitted;
}

}  // namespace lf::win32
