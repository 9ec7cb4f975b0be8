// The configuration dialog's windows against its layout table, its captions
// against their rectangles at several scales, and its clicks against the
// panel's rules.

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "config/panel_layout.h"
#include "config/panel_view.h"
#include "dialog/win32/about_window.h"
#include "dialog/win32/config_dialog.h"
#include "dialog/win32/control_factory.h"
#include "host/win32/application.h"
#include "payload/payload_fixture.h"
#include "support/test_files.h"

namespace lf::win32 {
namespace {

// Room a caption needs beside its text: a check box's or radio button's
// box and gap, a group box's frame, a button's edges.
int32_t CaptionAllowance(ControlKind kind) {
  switch (kind) {
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return 20;
    case ControlKind::kGroupBox:
      return 16;
    case ControlKind::kButton:
    case ControlKind::kDefaultButton:
      return 8;
    default:
      return 0;
  }
}

SIZE TextSize(HDC dc, std::string_view text, bool prefix) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, std::string(text).c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
  return SIZE{r.right, r.bottom};
}

// No caption is cut off, at 100 %, 150 % and 200 %.
TEST(ConfigDialogWin32, EveryCaptionFitsItsControlAtEveryScale) {
  PanelState panel;
  const HDC dc = GetDC(nullptr);
  for (const uint32_t dpi : {96u, 144u, 192u}) {
    SCOPED_TRACE(dpi);
    const DialogFonts fonts = DialogFonts::At(dpi);
    for (const ControlRow& row : kPanelLayout) {
      if (row.caption.empty()) continue;
      const HGDIOBJ old = SelectObject(dc, fonts.For(row.kind));
      const SIZE text = TextSize(dc, row.caption, row.kind != ControlKind::kLinkLabel);
      SelectObject(dc, old);
      // A page's caption is on its tab.
      const Rect r = row.kind == ControlKind::kPage ? ScaleRect(Rect{0, 0, kTabWidth - 8, kTabHeight}, dpi)
                                                    : ScaledDialogRect(panel, row.item, dpi);
      EXPECT_LE(text.cx, r.width() - ScaleLength(CaptionAllowance(row.kind), dpi)) << row.name;
      EXPECT_LE(text.cy, r.height()) << row.name;
    }
    for (const AboutRow& row : kAboutLayout) {
      if (row.caption.empty() || row.kind == ControlKind::kWrapLabel) continue;
      const HGDIOBJ old = SelectObject(dc, fonts.For(row.kind));
      const SIZE text = TextSize(dc, row.caption, false);
      SelectObject(dc, old);
      const Rect r = ScaleRect(row.rect, dpi);
      EXPECT_LE(text.cx, r.width() - ScaleLength(CaptionAllowance(row.kind), dpi)) << row.name;
      EXPECT_LE(text.cy, r.height()) << row.name;
    }
  }
  ReleaseDC(nullptr, dc);
}

struct Found {
  int id;
  HWND window;
};

BOOL CALLBACK FindById(HWND w, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  if (GetDlgCtrlID(w) != found->id) return TRUE;
  found->window = w;
  return FALSE;
}

HWND Control(HWND dialog, PanelItem item) {
  Found found{ControlId(item), nullptr};
  EnumChildWindows(dialog, FindById, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

Rect InDialog(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
  return Rect{r.left, r.top, r.right, r.bottom};
}

// Which effects the list view's items say are checked, by their state image.
std::vector<bool> ListChecks(HWND list) {
  std::vector<bool> on(static_cast<size_t>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
  for (size_t i = 0; i < on.size(); ++i) {
    on[i] = SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  }
  return on;
}

std::vector<bool> EffectChecks(std::initializer_list<int> numbers) {
  std::vector<bool> on(116);
  for (const int n : numbers) on[static_cast<size_t>(n - 1)] = true;
  return on;
}

std::string Text(HWND w) {
  char buffer[256] = {};
  GetWindowTextA(w, buffer, sizeof buffer);
  return buffer;
}

class ConfigDialogWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    PayloadSpec spec = test::SmallSpec();
    spec.extra[ExtraString::kTitle] = "Dialog Test " + std::to_string(GetCurrentProcessId());
    spec.extra[ExtraString::kEffect] = std::string{static_cast<char>(115), static_cast<char>(1)};
    saver_ = test::WriteSaver(dir_.path(), spec);
    dialog_ = std::make_unique<ConfigDialog>(app_, std::vector<std::string>{"/c"}, saver_);
    dialog_->Build();
    ASSERT_NE(dialog_->hwnd(), nullptr);
    dialog_->ShowMain();
  }
  void TearDown() override {
    if (dialog_->hwnd() != nullptr) SendMessageA(dialog_->hwnd(), WM_CLOSE, 0, 0);
  }
  HWND control(PanelItem item) const { return Control(dialog_->hwnd(), item); }
  bool checked(PanelItem item) const { return SendMessageA(control(item), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  test::ScratchDir dir_;
  std::filesystem::path saver_;
  Application app_{"Screen Saver"};
  std::unique_ptr<ConfigDialog> dialog_;
};

// The colour a label of a page gets from its host: its text colour, and
// the colour its background brush paints.
std::pair<COLORREF, COLORREF> LabelColours(HWND label) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  SetTextColor(dc, RGB(1, 2, 3));
  const LRESULT answer = SendMessageA(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(label));
  const auto brush = reinterpret_cast<HBRUSH>(answer);
  const RECT one{0, 0, 1, 1};
  if (brush != nullptr) FillRect(dc, &one, brush);
  const std::pair<COLORREF, COLORREF> colours{GetTextColor(dc), GetPixel(dc, 0, 0)};
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colours;
}

// How many pixels of a group box's caption, where its frame leaves room for
// the text, are light when the box paints itself.
int LightCaptionPixels(HWND box) {
  RECT r{};
  GetClientRect(box, &r);
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageA(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  const int dpi = static_cast<int>(WindowDpi(box));
  int light = 0;
  for (int y = 0; y < ScaleLength(kDialogFontHeight, dpi); ++y) {
    for (int x = ScaleLength(10, dpi); x < ScaleLength(40, dpi); ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      light += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200 ? 1 : 0;
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return light;
}

// A high-contrast scheme chosen while the dialog is open: labels, check
// boxes and group captions take the scheme's text colour on its face colour
// (not the visual style's light page), in this process's colours.
TEST_F(ConfigDialogWin32Test, LabelsFollowTheSchemesColoursWhenTheyChange) {
  const int indexes[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
  const COLORREF before[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)};
  const COLORREF black_and_white[] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  const HWND label = control(PanelItem::kLblSeconds);
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(SetSysColors(2, indexes, black_and_white));
  SendMessageA(dialog_->hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  const auto [text, face] = LabelColours(label);
  // A group's caption is drawn in white too, not in the visual style's dark text.
  const int caption_light = LightCaptionPixels(control(PanelItem::kGroupBox3));
  SetSysColors(2, indexes, before);
  SendMessageA(dialog_->hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(text, RGB(255, 255, 255));
  EXPECT_EQ(face, RGB(0, 0, 0));
  EXPECT_GT(caption_light, 10);
  // And back.
  EXPECT_EQ(LabelColours(label).first, before[1]);
}

TEST_F(ConfigDialogWin32Test, EveryControlOfTheLayoutIsThereAtItsPlace) {
  // The payload: no banner, two tracks.
  PanelPayloadInfo info;
  info.music_count = 2;
  PanelState panel;
  panel.PrepareFor(info);
  const uint32_t dpi = WindowDpi(dialog_->hwnd());
  RECT client{};
  GetClientRect(dialog_->hwnd(), &client);
  EXPECT_EQ(client.right, ScaleLength(505, dpi));
  EXPECT_EQ(client.bottom, ScaleLength(312, dpi));
  for (const ControlRow& row : kPanelLayout) {
    const HWND w = control(row.item);
    ASSERT_NE(w, nullptr) << row.name;
    const Rect expected = ScaledDialogRect(panel, row.item, dpi);
    const Rect actual = InDialog(dialog_->hwnd(), w);
    if (row.kind == ControlKind::kLinkLabel) {
      EXPECT_EQ(actual.left, expected.left) << row.name;
      EXPECT_EQ(actual.top, expected.top) << row.name;
      EXPECT_LE(actual.right, expected.right) << row.name;
      EXPECT_GT(actual.width(), expected.width() / 2) << row.name;
    } else {
      EXPECT_NEAR(actual.left, expected.left, 1) << row.name;
      EXPECT_NEAR(actual.top, expected.top, 1) << row.name;
      EXPECT_NEAR(actual.right, expected.right, 1) << row.name;
      EXPECT_NEAR(actual.bottom, expected.bottom, 1) << row.name;
    }
    if (row.kind != ControlKind::kPage && row.kind != ControlKind::kSpinEdit) {
      EXPECT_EQ(Text(w), row.caption) << row.name;
    }
  }
  EXPECT_EQ(Text(control(PanelItem::kEdSeconds)), "7");
  // The banner strip is gone with its picture; Website... too, without a web site.
  EXPECT_FALSE(IsWindowVisible(control(PanelItem::kBannerPlaceHolderPanel)));
  EXPECT_FALSE(IsWindowVisible(control(PanelItem::kBtnWebsite)));
  // The first page is the one shown.
  EXPECT_TRUE(IsWindowVisible(control(PanelItem::kTsGeneral)));
  EXPECT_FALSE(IsWindowVisible(control(PanelItem::kTsBehavior)));
}

// Dragged to a monitor of another scale, the dialog lays itself out again.
TEST_F(ConfigDialogWin32Test, LaysItselfOutAgainWhenTheDpiChanges) {
  PanelPayloadInfo info;
  info.music_count = 2;
  PanelState panel;
  panel.PrepareFor(info);
  for (const uint32_t dpi : {144u, 192u, 96u}) {
    SCOPED_TRACE(dpi);
    RECT suggested{};
    GetWindowRect(dialog_->hwnd(), &suggested);
    SendMessageA(dialog_->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    GetClientRect(dialog_->hwnd(), &client);
    EXPECT_EQ(client.right, ScaleLength(505, dpi));
    EXPECT_EQ(client.bottom, ScaleLength(312, dpi));
    for (const ControlRow& row : kPanelLayout) {
      if (row.kind == ControlKind::kLinkLabel) continue;
      const Rect expected = ScaledDialogRect(panel, row.item, dpi);
      const Rect actual = InDialog(dialog_->hwnd(), control(row.item));
      // The preview scales its bevel and picture apart: at 150 % its
      // bottom-right corner may lie up to two pixels further out.
      const int slack = row.kind == ControlKind::kPreviewFrame ? 2 : 1;
      EXPECT_NEAR(actual.left, expected.left, 1) << row.name;
      EXPECT_NEAR(actual.bottom, expected.bottom, slack) << row.name;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageA(control(PanelItem::kCbDesktop), WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -ScaleLength(kDialogFontHeight, dpi));
    RECT item{LVIR_BOUNDS, 0, 0, 0};
    SendMessageA(control(PanelItem::kLbEffects), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.bottom - item.top, ScaleLength(16, dpi));
  }
}

TEST_F(ConfigDialogWin32Test, ClicksGoThroughThePanelsRules) {
  // The last exit condition stays on.
  for (const PanelItem box : {PanelItem::kCbExitMouseMove, PanelItem::kCbExitMouseButton, PanelItem::kCbExitKeyboard}) {
    SendMessageA(control(box), BM_CLICK, 0, 0);
  }
  EXPECT_FALSE(checked(PanelItem::kCbExitMouseMove));
  EXPECT_FALSE(checked(PanelItem::kCbExitMouseButton));
  EXPECT_TRUE(checked(PanelItem::kCbExitKeyboard));
  // The position group follows "Do not change size".
  EXPECT_FALSE(IsWindowEnabled(control(PanelItem::kRbPosRandom)));
  SendMessageA(control(PanelItem::kRbSizeNone), BM_CLICK, 0, 0);
  EXPECT_TRUE(checked(PanelItem::kRbSizeNone));
  EXPECT_FALSE(checked(PanelItem::kRbSizeResize));
  EXPECT_TRUE(IsWindowEnabled(control(PanelItem::kRbPosRandom)));
  EXPECT_TRUE(IsWindowEnabled(control(PanelItem::kGbPosition)));
  // The stored effects 115 and 1 are checked in the list, as the list view
  // itself tells (a screen reader asks it the same way); Select All and
  // Select None check all and none. Filling the list changed no setting.
  const HWND list = control(PanelItem::kLbEffects);
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 116);
  EXPECT_EQ(dialog_->panel().effects(), EffectChecks({1, 115}));
  EXPECT_EQ(ListChecks(list), EffectChecks({1, 115}));
  char name[64] = {};
  LVITEMA text{};
  text.pszText = name;
  text.cchTextMax = sizeof name;
  SendMessageA(list, LVM_GETITEMTEXTA, 114, reinterpret_cast<LPARAM>(&text));
  EXPECT_STREQ(name, "Crossfade");
  SendMessageA(control(PanelItem::kBtnSelectAll), BM_CLICK, 0, 0);
  EXPECT_EQ(ListChecks(list), std::vector<bool>(116, true));
  SendMessageA(control(PanelItem::kBtnSelectNone), BM_CLICK, 0, 0);
  EXPECT_EQ(ListChecks(list), std::vector<bool>(116));
  // Space toggles the focused item, in the list and in the settings; the
  // selection moved by the arrow keys toggles nothing.
  ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 3);
  SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(ListChecks(list), EffectChecks({3}));
  EXPECT_EQ(dialog_->panel().effects(), EffectChecks({3}));
  // A number out of range counts as the limit, and shows so once the box is left.
  const HWND seconds = control(PanelItem::kEdSeconds);
  SetWindowTextA(seconds, "75");
  SendMessageA(seconds, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Text(seconds), "60");
}

}  // namespace
}  // namespace lf::win32

namespace lf::win32 {
namespace {

struct AboutSeen {
  bool found = false;
  std::vector<std::string> texts;
  bool link_visible = false;
  long link_room = 0;
};
AboutSeen g_about_seen;

BOOL CALLBACK CollectAboutText(HWND w, LPARAM) {
  g_about_seen.texts.push_back(Text(w));
  if (GetDlgCtrlID(w) == ControlId(AboutItem::kLink)) {
    // The link is as wide as its text, with a little room.
    const HDC dc = GetDC(w);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(w, WM_GETFONT, 0, 0)));
    g_about_seen.link_room = -TextSize(dc, Text(w), false).cx;
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    RECT r{};
    GetClientRect(w, &r);
    g_about_seen.link_room += r.right;
  }
  if (GetDlgCtrlID(w) == ControlId(AboutItem::kLink)) g_about_seen.link_visible = IsWindowVisible(w) != FALSE;
  return TRUE;
}

// Runs inside the About window's modal loop: looks at it, then presses Esc.
void CALLBACK LookAtAbout(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const HWND about = FindWindowA(nullptr, "About");
  g_about_seen.found = about != nullptr;
  if (about == nullptr) return;
  EnumChildWindows(about, CollectAboutText, 0);
  PostMessageA(about, WM_COMMAND, IDCANCEL, 0);
}

TEST(AboutWindowWin32, ShowsItsTextsAndEndsWithEsc) {
  // A quit left by an earlier test's application would end the window at once.
  MSG quit;
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  const HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
  for (const bool with_site : {true, false}) {
    g_about_seen = {};
    SetTimer(nullptr, 0, 300, LookAtAbout);
    AboutWindow::ShowModal(owner, {"A Title", with_site ? "An Author" : "", with_site ? "http://www.example.org/site" : ""});
    EXPECT_TRUE(g_about_seen.found);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
    EXPECT_EQ(FindWindowA(nullptr, "About"), nullptr);
    const std::vector<std::string> expected =
        with_site
            ? std::vector<std::string>{"A Title", "An Author", std::string(kLicencesNote), "http://www.example.org/site",
                                       "Close"}
            : std::vector<std::string>{"A Title", "Created by Unknown Author", std::string(kLicencesNote), "", "Close"};
    EXPECT_EQ(g_about_seen.texts, expected);
    EXPECT_EQ(g_about_seen.link_visible, with_site);
    if (with_site) {
      EXPECT_GE(g_about_seen.link_room, 2);
      EXPECT_LE(g_about_seen.link_room, 8);
    }
  }
  DestroyWindow(owner);
}

}  // namespace
}  // namespace lf::win32
