/*
 * Runs the configuration dialog. ModeActive reads the payload and the stored settings into run_
 * and panel_. It tells the panel which tabs and extras the payload has, sizes the window to match,
 * and prepares the controls. Notifications arrive in OnCommand, OnNotify and OnControlScroll; each
 * changes panel_, and where needed controls_.Sync shows the new state. Enter, Esc and Close all
 * become WM_CLOSE. FormClose saves the settings under the payload's title, but only if loading
 * succeeded. DM_GETDEFID, WM_NEXTDLGCTL and WM_ACTIVATE are answered here so that default-button
 * and focus behaviour follow the system's dialogs.
 */
#include "dialog/win32/config_dialog.h"

#include <commctrl.h>

#include <exception>

#include "config/banner.h"
#include "config/panel_view.h"
#include "config/settings.h"
#include "config/win32/registry_store.h"
#include "dialog/win32/about_window.h"
#include "dialog/win32/container.h"
#include "host/links.h"
#include "host/win32/application.h"
#include "host/win32/shell_open.h"

namespace lf::win32 {
namespace {

// These are the buttons among which PushButtonFocus moves the default style.
constexpr PanelItem kPushButtons[] = {PanelItem::kBtnSelectAll, PanelItem::kBtnSelectNone, PanelItem::kBtnAbout,
                                      PanelItem::kBtnWebsite, PanelItem::kBtnClose};

}  // namespace

void ConfigDialog::CreateContents() {
  controls_.Create(hwnd());
  // Close is the default button until another push button takes the focus.
  default_button_ = ControlId(PanelItem::kBtnClose);
}

void ConfigDialog::ModeActive() {
  // If reading fails, the method returns before loaded_ is set, so FormClose later saves nothing.
  if (!ReadRunData(true, &panel_, run_)) return;
  loaded_ = true;
  const PayloadHeader& h = run_.payload.header;
  const ExtraData& extra = run_.payload.extra;
  PanelPayloadInfo info;
  // An empty extra string means the payload has no such link.
  info.has_website = !extra[ExtraString::kWebsite].empty();
  info.has_banner_link = !extra[ExtraString::kBannerlink].empty();
  info.banner_size = h.banner_size;
  info.music_count = h.music_count;
  info.hide_general = h.hide_general_tab;
  info.hide_position = h.hide_position_tab;
  info.hide_effects = h.hide_effects_tab;
  info.hide_sound = h.hide_sound_tab;
  info.hide_behavior = h.hide_behavior_tab;
  panel_.PrepareFor(info);
  // Without the banner strip the window loses its height.
  SetClientSize(panel_.client_width(), panel_.client_height());
  // The banner is read only when the panel shows its strip; BannerClick itself ignores an empty
  // banner link.
  std::optional<Picture> banner = panel_.banner_visible() ? ReadBanner(program(), run_.payload) : std::nullopt;
  controls_.Prepare(std::move(banner), [this] { BannerClick(); });
  app().SetDialogWindow(hwnd());
}

void ConfigDialog::FormClose() {
  controls_.StopPreview();
  ShowWindow(hwnd(), SW_HIDE);
  ReleaseScreenSaver();
  // Closing always saves, but only settings that were read: a dialog whose
  // load failed would write the design's values under the wrong key. A store
  // that refuses is no reason to keep the dialog open.
  if (!loaded_) return;
  try {
    RegistryStore registry;
    // Settings are stored under the payload's title string.
    SaveSettings(registry, run_.payload.extra[ExtraString::kTitle], panel_.ToSettings());
  } catch (const SettingsStoreError&) {
  }
}

// The keyboard starts where a dialog's does: at its first control.
void ConfigDialog::Shown() {
  // With the panel box hidden, no control is given the focus.
  if (!IsWindowVisible(ConfigurationPanel())) return;
  focus_ = GetNextDlgTabItem(hwnd(), nullptr, FALSE);
  if (focus_ != nullptr) SetFocus(focus_);
}

bool ConfigDialog::OnEraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

bool ConfigDialog::OnCommand(int id, int code, HWND control) {
  // Enter and Esc.
  if (id == IDOK || id == IDCANCEL) {
    // Sending WM_CLOSE makes Enter and Esc take the same closing path as the close box.
    SendMessageA(hwnd(), WM_CLOSE, 0, 0);
    return true;
  }
  const PanelItem item = ItemOfControlId(id);
  // kCount means the ID belongs to no panel item.
  if (item == PanelItem::kCount) return false;
  // Push buttons send these because they are created with BS_NOTIFY; for other kinds the
  // notification is consumed without effect.
  if (code == BN_SETFOCUS || code == BN_KILLFOCUS) {
    if (RowOf(item).kind == ControlKind::kButton || RowOf(item).kind == ControlKind::kDefaultButton) {
      PushButtonFocus(control, code == BN_SETFOCUS);
    }
    return true;
  }
  switch (item) {
    case PanelItem::kBtnClose:
      if (code == BN_CLICKED) SendMessageA(hwnd(), WM_CLOSE, 0, 0);
      return true;
    case PanelItem::kBtnAbout:
      if (code == BN_CLICKED) AboutClick();
      return true;
    case PanelItem::kBtnWebsite:
      if (code == BN_CLICKED) WebsiteClick();
      return true;
    case PanelItem::kLink:
      if (code == STN_CLICKED) CreditLinkClick();
      return true;
    case PanelItem::kBtnSelectAll:
    case PanelItem::kBtnSelectNone:
      if (code != BN_CLICKED) return true;
      if (item == PanelItem::kBtnSelectAll) {
        panel_.SelectAllEffects();
      } else {
        panel_.SelectNoEffects();
      }
      controls_.Sync(true);
      return true;
    case PanelItem::kEdSeconds:
      // A text that Typed rejects leaves panel_ as it was; leaving the box puts panel_'s number
      // back in it.
      if (code == EN_CHANGE) {
        if (const auto typed = controls_.seconds().Typed()) panel_.SetSeconds(*typed);
      } else if (code == EN_KILLFOCUS) {
        controls_.seconds().Settle(panel_.seconds());
      }
      return true;
    default:
      // Controls are refreshed only when ClickControl reports that the state changed.
      if (code == BN_CLICKED && ClickControl(panel_, item)) controls_.Sync();
      return true;
  }
}

bool ConfigDialog::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom == controls_.hwnd(PanelItem::kPageControl) && header.code == TCN_SELCHANGE) {
    controls_.tabs().SelectionChanged();
    result = 0;
    return true;
  }
  if (header.hwndFrom == controls_.effect_list().hwnd() && header.code == LVN_ITEMCHANGED) {
    // A newly selected effect plays in the preview, whatever selected it.
    if (controls_.effect_list().ItemChanged(reinterpret_cast<const NMLISTVIEW&>(header)) &&
        controls_.preview() != nullptr) {
      controls_.preview()->EffectClicked();
    }
    result = 0;
    return true;
  }
  return false;
}

void ConfigDialog::OnControlScroll(HWND control, int, bool) {
  if (control != controls_.hwnd(PanelItem::kTbEffectSpeed)) return;
  // The slider's position is read on every scroll notification and written straight to the panel
  // state.
  panel_.SetEffectSpeed(static_cast<int32_t>(SendMessageA(control, TBM_GETPOS, 0, 0)));
}

void ConfigDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
  // Where the system suggests, at exactly the panel's size at the new scale.
  const SIZE size = WindowSizeForClient(hwnd(), ScaleLength(panel_.client_width(), dpi),
                                        ScaleLength(panel_.client_height(), dpi));
  // SetWindowPos is given the outer window size that WindowSizeForClient computes for that client
  // area, so the frame stays around it.
  SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  controls_.Layout(dpi);
}

LRESULT ConfigDialog::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case DM_GETDEFID:
      // The dialog manager presses the button whose ID this returns when Enter is pressed.
      return MAKELRESULT(default_button_, DC_HASDEFID);
    case WM_NEXTDLGCTL:
      NextControl(wparam, lparam);
      return 0;
    case WM_ACTIVATE:
      KeepFocusOverActivation(hwnd(), wparam, focus_);
      return 0;
    case WM_SYSCOLORCHANGE:
      ForwardSysColorChange(hwnd());
      return 0;
    default:
      return SaverForm::OnMessage(message, wparam, lparam);
  }
}

void ConfigDialog::NextControl(WPARAM wparam, LPARAM lparam) {
  // A nonzero LOWORD(lparam) means wparam is the target control; otherwise a nonzero wparam means
  // the previous tab stop rather than the next.
  const HWND next = LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                        : GetNextDlgTabItem(hwnd(), GetFocus(), wparam != 0 ? TRUE : FALSE);
  if (next == nullptr) return;
  SetFocus(next);
  // A number box reached by the keyboard has its number selected, for typing over.
  if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(next, EM_SETSEL, 0, -1);
}

void ConfigDialog::PushButtonFocus(HWND button, bool focused) {
  // Losing the focus hands the default back to Close; every listed button is restyled so only one
  // carries BS_DEFPUSHBUTTON, and BS_NOTIFY is kept so focus notifications continue.
  const HWND chosen = focused ? button : controls_.hwnd(PanelItem::kBtnClose);
  for (const PanelItem item : kPushButtons) {
    const HWND b = controls_.hwnd(item);
    const DWORD style = (b == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY;
    SendMessageA(b, BM_SETSTYLE, style, TRUE);
  }
  default_button_ = GetDlgCtrlID(chosen);
}

void ConfigDialog::WebsiteClick() {
  // The longer form stays for the rest of the run; the About window shows it too.
  std::string& website = run_.payload.extra[ExtraString::kWebsite];
  // The stored string is replaced by WebsiteAddress's form of it before opening.
  website = WebsiteAddress(website);
  OpenWebAddress(hwnd(), website, SW_SHOWNORMAL);
}

void ConfigDialog::BannerClick() {
  const std::string& link = run_.payload.extra[ExtraString::kBannerlink];
  if (!link.empty()) OpenWebAddress(nullptr, link, SW_SHOWDEFAULT);
}

void ConfigDialog::CreditLinkClick() { OpenWebAddress(hwnd(), CreditLinkAddress(), SW_SHOWNORMAL); }

void ConfigDialog::AboutClick() {
  const ExtraData& extra = run_.payload.extra;
  // The About window gets the website as last stored, which includes any form that WebsiteClick
  // wrote.
  AboutWindow::ShowModal(hwnd(), {extra[ExtraString::kTitle], extra[ExtraString::kAuthor],
                                  extra[ExtraString::kWebsite]});
}

}  // namespace lf::win32
