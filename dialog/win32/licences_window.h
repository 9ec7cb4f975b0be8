#pragma once
// The licences of the libraries built into the player, which the build puts
// in the program as a deflated resource ("LICENCES", scripts/licences.py
// --player): every screen saver carries them that way. The About window
// opens them in a window of their own, a read-only text that the keyboard
// scrolls; Esc or the close box ends it.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/window.h"

namespace lf::win32 {

// The program's licence text, or nothing when it has none (a test program)
// or it cannot be read.
std::optional<std::string> ProgramLicences();

class LicencesWindow final : public Window {
 public:
  // Shows `text` centred on the monitor of `owner`, at its DPI, and returns
  // when the window is closed; `owner` is disabled meanwhile.
  static void ShowModal(HWND owner, const std::string& text);
  ~LicencesWindow() override;

 protected:
  void OnClose() override;
  HBRUSH OnControlColor(HDC dc, HWND control) override;
  void OnDpiChanged(UINT dpi, const RECT& suggested) override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  LicencesWindow() = default;
  void Build(HWND owner, const std::string& text);
  void SetFont(UINT dpi);

  HWND text_ = nullptr;
  HFONT font_ = nullptr;
  bool closed_ = false;
};

}  // namespace lf::win32
