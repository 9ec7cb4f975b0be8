#pragma once
// The configuration run: the window becomes a centred dialog that shows the
// configuration panel, filled from the payload's defaults and the stored
// settings; closing it, by its Close button, Enter, Esc or its close box,
// saves them. Every click goes through the panel's state, and the controls
// show that state again after it.

#include <windows.h>

#include "config/panel_state.h"
#include "dialog/win32/panel_controls.h"
#include "host/win32/saver_form.h"
#include "show/read_data.h"

namespace lf::win32 {

class ConfigDialog final : public SaverForm {
 public:
  using SaverForm::SaverForm;

  // The settings as the dialog holds them, which closing saves.
  const PanelState& panel() const { return panel_; }

 protected:
  void CreateContents() override;
  HWND ConfigurationPanel() const override { return controls_.hwnd(PanelItem::kCfgBox); }
  void ModeActive() override;
  void FormCreate() override {}
  void FormClose() override;
  void Shown() override;
  bool OnEraseBackground(HDC dc) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnControlScroll(HWND control, int code, bool horizontal) override;
  void OnDpiChanged(UINT dpi, const RECT& suggested) override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The link openers.
  void WebsiteClick();
  void BannerClick();
  void CreditLinkClick();
  void AboutClick();
  // As in the system's dialogs: a push button with the focus is the one
  // Enter presses; otherwise Close is.
  void PushButtonFocus(HWND button, bool focused);
  // WM_NEXTDLGCTL, which the keyboard handling sends for accelerators of labels.
  void NextControl(WPARAM wparam, LPARAM lparam);

  RunData run_;
  PanelState panel_;
  // Set once the payload and settings were read: only then does closing save.
  bool loaded_ = false;
  PanelControls controls_{panel_};
  int default_button_ = 0;
  // The control that has the focus again when the window is activated.
  HWND focus_ = nullptr;
};

}  // namespace lf::win32
