#pragma once
// The configuration run: the window becomes a centred dialog that shows the
// configuration panel, filled from the payload's defaults and the stored
// settings; closing it, by its Close button or its close box, saves them.

#include <windows.h>

#include "config/panel_state.h"
#include "host/win32/saver_form.h"
#include "payload/read_data.h"

namespace lf::win32 {

// A plain child window with the dialog face colour that hands its
// children's commands to its parent.
class Panel final : public Window {
 protected:
  bool OnEraseBackground(HDC dc) override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

class ConfigDialog final : public SaverForm {
 public:
  static constexpr int kCloseButtonId = 100;

  using SaverForm::SaverForm;
  ~ConfigDialog() override;

 protected:
  void CreateContents() override;
  HWND ConfigurationPanel() const override { return cfg_box_.hwnd(); }
  void ModeActive() override;
  void FormCreate() override {}
  void FormClose() override;
  void Shown() override;
  bool OnEraseBackground(HDC dc) override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnDpiChanged(UINT dpi, const RECT& suggested) override;

 private:
  void LayoutConfigBox();

  RunData run_;
  PanelState panel_;
  // Set once the payload and settings were read: only then does closing save.
  bool loaded_ = false;
  Panel cfg_box_;
  HWND close_button_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace lf::win32
