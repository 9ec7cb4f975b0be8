/*
 * Runs the configuration mode of the saver window. CreateContents builds a hidden child box and a
 * Close button inside it. ModeActive reads the payload and the stored settings into run_ and
 * panel_, fits the window to what the payload shows, and lays out. Closing hides the window and
 * saves panel_'s settings under the payload's title, but only when loaded_ says the read
 * succeeded. LayoutConfigBox runs again on every DPI change, so the box, the button and the font
 * follow the monitor's scale.
 */
#include "config/win32/config_dialog.h"

#include <exception>

#include "config/settings.h"
#include "host/win32/application.h"
#include "platform/win32/registry_store.h"

namespace lf::win32 {
namespace {

// The Close button of the configuration panel, in 96-DPI pixels below the
// banner strip.
constexpr RECT kCloseButton{418, 263, 418 + 75, 263 + 25};
// In 96-DPI units, given to CreateFontA negated so that it sets the character height rather than
// the cell height.
constexpr int kFontHeight = 11;

}  // namespace

bool Panel::OnEraseBackground(HDC dc) {
  RECT r{};
  GetClientRect(hwnd(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

LRESULT Panel::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // The box's controls report to the box; forwarding sends their commands and notifications to the
  // dialog's handlers, and the dialog's result goes back to the control.
  if (message == WM_COMMAND || message == WM_NOTIFY) return SendMessageA(GetParent(hwnd()), message, wparam, lparam);
  return Window::OnMessage(message, wparam, lparam);
}

ConfigDialog::~ConfigDialog() {
  if (font_ != nullptr) DeleteObject(font_);
}

void ConfigDialog::CreateContents() {
  const UINT dpi = WindowDpi(hwnd());
  // Created without WS_VISIBLE at the panel's design size; LayoutConfigBox sizes it again once the
  // payload is known.
  cfg_box_.Create(WS_EX_CONTROLPARENT, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, Scale(PanelState::kWidth, dpi),
                  Scale(PanelState::kHeight, dpi), hwnd());
  // A child of the box, so its position is relative to the box; it has no size until
  // LayoutConfigBox.
  close_button_ = CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                                  0, 0, cfg_box_.hwnd(), reinterpret_cast<HMENU>(kCloseButtonId),
                                  GetModuleHandleA(nullptr), nullptr);
}

void ConfigDialog::ModeActive() {
  // When reading fails, loaded_ stays false, so FormClose will not save, and the window is neither
  // resized nor laid out.
  if (!ReadRunData(true, &panel_, run_)) return;
  loaded_ = true;
  const PayloadHeader& h = run_.payload.header;
  const ExtraData& extra = run_.payload.extra;
  PanelPayloadInfo info;
  // The panel learns only whether these strings exist, not their text.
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
  // Must follow PrepareFor: the box size and controls_top come from panel_ once it has adapted to
  // the payload.
  LayoutConfigBox();
  app().SetDialogWindow(hwnd());
}

void ConfigDialog::LayoutConfigBox() {
  const UINT dpi = WindowDpi(hwnd());
  SetWindowPos(cfg_box_.hwnd(), nullptr, 0, 0, Scale(panel_.client_width(), dpi),
               Scale(panel_.client_height(), dpi), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  const int top = panel_.controls_top();
  // The button sits kCloseButton.top below controls_top: with a controls_top of 60 its top is 323
  // before scaling.
  SetWindowPos(close_button_, nullptr, Scale(kCloseButton.left, dpi), Scale(top + kCloseButton.top, dpi),
               Scale(kCloseButton.right - kCloseButton.left, dpi), Scale(kCloseButton.bottom - kCloseButton.top, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (font_ != nullptr) DeleteObject(font_);
  // Each layout makes a font for the current DPI; the destructor deletes the last one.
  font_ = CreateFontA(-Scale(kFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  SendMessageA(close_button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void ConfigDialog::FormClose() {
  ShowWindow(hwnd(), SW_HIDE);
  ReleaseScreenSaver();
  // Closing always saves, but only settings that were read: a dialog whose
  // load failed would write the design's values under the wrong key. A store
  // that refuses is no reason to keep the dialog open.
  if (!loaded_) return;
  try {
    RegistryStore registry;
    SaveSettings(registry, run_.payload.extra[ExtraString::kTitle], panel_.ToSettings());
  } catch (const std::exception&) {
  }
}

void ConfigDialog::Shown() {
  // Focus goes to Close only while the box is visible, so it never lands in a hidden window.
  if (close_button_ != nullptr && IsWindowVisible(cfg_box_.hwnd())) SetFocus(close_button_);
}

bool ConfigDialog::OnEraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

// The Close button, Enter and Esc.
bool ConfigDialog::OnCommand(int id, int, HWND) {
  if (id != kCloseButtonId && id != IDOK && id != IDCANCEL) return false;
  // Button, Enter and Esc all go through WM_CLOSE, the same path as the close box.
  SendMessageA(hwnd(), WM_CLOSE, 0, 0);
  return true;
}

void ConfigDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
  Window::OnDpiChanged(dpi, suggested);
  // The base class resizes the window first; the layout then rebuilds the box, the button and the
  // font at the new DPI.
  LayoutConfigBox();
}

}  // namespace lf::win32
