#pragma once
// The configuration panel's windows, built from the layout table: every
// control created in table order (so the keyboard meets them in that
// order), placed at its scaled rectangle, and set from the panel's state.

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "codec/picture.h"
#include "config/panel_layout.h"
#include "config/panel_state.h"
#include "dialog/win32/banner_strip.h"
#include "dialog/win32/container.h"
#include "dialog/win32/control_factory.h"
#include "dialog/win32/effect_list.h"
#include "dialog/win32/page_tabs.h"
#include "dialog/win32/spin_edit.h"
#include "dialog/win32/transition_preview.h"

namespace lf::win32 {

class PanelControls {
 public:
  explicit PanelControls(PanelState& panel) : panel_(panel) {}
  ~PanelControls();
  PanelControls(const PanelControls&) = delete;
  PanelControls& operator=(const PanelControls&) = delete;

  // Creates every control in `dialog`, which receives their notifications;
  // the panel itself stays hidden until the mode controller shows it.
  void Create(HWND dialog);
  // The panel was prepared for a payload: its pages, its banner (with the
  // action of a click on it when it has a link) and every control's state.
  void Prepare(std::optional<Picture> banner, std::function<void()> banner_click);
  // Places everything for the panel's state at `dpi`, in fonts of that size.
  void Layout(uint32_t dpi);
  // Every control shows the panel's state; `effects` also the effect list's checks.
  void Sync(bool effects = false);
  // Ends a running preview before the windows go.
  void StopPreview() { preview_.reset(); }

  HWND hwnd(PanelItem item) const { return windows_[static_cast<size_t>(item)]; }
  EffectList& effect_list() { return effect_list_; }
  SpinEdit& seconds() { return seconds_; }
  PageTabs& tabs() { return tabs_; }
  TransitionPreview* preview() { return preview_.get(); }

 private:
  void CreateRow(const ControlRow& row, HWND dialog);
  RECT PreviewFrame() const;

  PanelState& panel_;
  std::array<HWND, kPanelItemCount> windows_{};
  std::array<std::unique_ptr<Container>, kPanelItemCount> containers_;
  BannerStrip banner_;
  EffectList effect_list_;
  SpinEdit seconds_;
  PageTabs tabs_;
  std::unique_ptr<TransitionPreview> preview_;
  DialogFonts fonts_;
  uint32_t dpi_ = 96;
};

}  // namespace lf::win32
