#pragma once
// The About window: the screen saver's title, its author and its web site
// (a link), prepared from them each time it is shown, shown modally over
// the configuration dialog, and a link to the licences of the libraries in
// the program. Close (the default button), Enter and Esc end it.

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "config/panel_layout.h"
#include "dialog/win32/container.h"
#include "dialog/win32/control_factory.h"

namespace lf::win32 {

struct AboutTexts {
  std::string title;    // empty: the design's "Screen Saver"
  std::string author;   // empty: the design's "Created by Unknown Author"
  std::string website;  // empty: no link
};

class AboutWindow final : public ControlHost {
 public:
  // Shows the window centred on the monitor of `owner`, at its DPI, and
  // returns when it is closed; `owner` is disabled meanwhile.
  static void ShowModal(HWND owner, const AboutTexts& texts);

 protected:
  bool OnCommand(int id, int code, HWND control) override;
  void OnClose() override;
  void OnDpiChanged(UINT dpi, const RECT& suggested) override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  explicit AboutWindow(const AboutTexts& texts) : texts_(texts) {}
  void Build(HWND owner);
  void Layout(uint32_t dpi);
  HWND control(AboutItem item) const { return controls_[static_cast<size_t>(item)]; }

  AboutTexts texts_;
  // The program's licence text, which the licences link shows; none in a program without it.
  std::optional<std::string> licences_;
  std::array<HWND, static_cast<size_t>(AboutItem::kCount)> controls_{};
  DialogFonts fonts_;
  bool closed_ = false;
  HWND focus_ = nullptr;
};

}  // namespace lf::win32
