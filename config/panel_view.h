#pragma once
// What each control of the configuration panel shows of the panel's state,
// and what a click on it changes: the dialog sets every window from here
// after each change, so the panel's rules hold on screen exactly as in
// PanelState.

#include <cstdint>
#include <optional>
#include <string_view>

#include "config/panel_layout.h"
#include "config/panel_state.h"

namespace lf {

struct ControlView {
  bool visible = true;  // for a page: whether its tab is there
  bool enabled = true;
  std::optional<bool> checked;  // check boxes and radio buttons only
};

ControlView ViewOf(const PanelState& panel, PanelItem item);

// The click handler of a check box or radio button: a check box changes
// state, a radio button becomes the checked one of its group, and the
// control's rule runs. False, changing nothing, for any other control.
bool ClickControl(PanelState& panel, PanelItem item);

// The Seconds box's text as a number, or none while it is not one (then the
// last value stays); the panel keeps the number to its range.
std::optional<int32_t> ParseSpinText(std::string_view text);

// The page shown by a tab, and back.
Page PageOf(PanelItem page_item);
PanelItem PageItem(Page page);

}  // namespace lf
