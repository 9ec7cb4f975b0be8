/*
 * Keeps the configuration panel's control values and the rules that tie them together, without any
 * window. Each setter returns early when nothing changes; otherwise it runs the matching click
 * handler, which updates tags, the position group's enabled state or the exit-condition rule. Fill
 * loads stored settings through those same setters, and ToSettings rebuilds settings from the tags
 * and checks. The Boolean settings are matched to check boxes by walking kSettingsTable.
 * PrepareFor sets what is shown for a payload and the playlist group's height, which the layout
 * code reads.
 */
#include "config/panel_state.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "config/effect_string.h"

namespace lf {
namespace {
constexpr size_t Index(CheckBox box) { return static_cast<size_t>(box); }

// The check box that shows each Boolean setting of the settings table.
constexpr std::pair<PanelControl, CheckBox> kCheckBoxControls[] = {
    {PanelControl::kCbDesktop, CheckBox::kDesktop},
    {PanelControl::kCbLoop, CheckBox::kLoop},
    {PanelControl::kCbMute, CheckBox::kMute},
    {PanelControl::kCbShuffle, CheckBox::kShuffle},
    {PanelControl::kCbPlayOneRandom, CheckBox::kPlayOneRandom},
    {PanelControl::kCbExitMouseMove, CheckBox::kExitMouseMove},
    {PanelControl::kCbExitMouseButton, CheckBox::kExitMouseButton},
    {PanelControl::kCbExitKeyboard, CheckBox::kExitKeyboard},
};

// A Boolean setting whose control has no row here throws std::logic_error, both when filling and
// when saving.
CheckBox CheckBoxOf(PanelControl control) {
  for (const auto& [c, box] : kCheckBoxControls) {
    if (c == control) return box;
  }
  throw std::logic_error("a Boolean setting without a check box");
}

// Calls fn(check box, setting) for every Boolean setting, in the table's
// order (which fills the exit conditions move, button, keyboard).
template <typename Fn>
void ForEachCheckBoxSetting(Fn fn) {
  for (const auto& info : kSettingsTable) {
    // std::get throws std::bad_variant_access if a Boolean row's field does not hold a bool member
    // pointer.
    if (info.form == SettingForm::kBoolean) fn(CheckBoxOf(info.control), std::get<bool Settings::*>(info.field));
  }
}

}  // namespace

// Loop and the three exit conditions start checked; the other boxes start unchecked.
PanelState::PanelState(size_t effect_count) : effects_(effect_count, false) {
  checks_[Index(CheckBox::kLoop)] = true;
  checks_[Index(CheckBox::kExitMouseMove)] = true;
  checks_[Index(CheckBox::kExitMouseButton)] = true;
  checks_[Index(CheckBox::kExitKeyboard)] = true;
}

void PanelState::SetSeconds(int32_t seconds) { seconds_ = std::clamp(seconds, kMinSeconds, kMaxSeconds); }

void PanelState::SetEffectSpeed(int32_t speed) {
  effect_speed_ = std::clamp(speed, kMinEffectSpeed, kMaxEffectSpeed);
}

// A radio button that becomes checked unchecks the others of its group and
// runs its click handler; one that is checked already runs nothing.
void PanelState::CheckOrder(OrderChoice choice) {
  // The order group starts at -1 with no radio on, so the first choice always runs OrderClick.
  if (order_ == static_cast<int>(choice)) return;
  order_ = static_cast<int>(choice);
  OrderClick();
}

void PanelState::CheckSize(SizeChoice choice) {
  if (size_ == static_cast<int>(choice)) return;
  size_ = static_cast<int>(choice);
  SizeClick();
}

void PanelState::CheckPosition(PositionChoice choice) {
  if (position_ == static_cast<int>(choice)) return;
  position_ = static_cast<int>(choice);
  PositionClick();
}

void PanelState::SetCheck(CheckBox box, bool on) {
  if (checks_[Index(box)] == on) return;
  checks_[Index(box)] = on;
  // Only the three exit boxes have a handler; the other boxes just store their state.
  if (box == CheckBox::kExitMouseMove || box == CheckBox::kExitMouseButton || box == CheckBox::kExitKeyboard) {
    ExitClick(box);
  }
}

void PanelState::SetEffectChecked(size_t index, bool on) {
  // An index past the list is ignored.
  if (index < effects_.size()) effects_[index] = on;
}

void PanelState::ToggleEffect(size_t index) {
  if (index < effects_.size()) effects_[index] = !effects_[index];
}

void PanelState::SelectAllEffects() { std::fill(effects_.begin(), effects_.end(), true); }

void PanelState::SelectNoEffects() { std::fill(effects_.begin(), effects_.end(), false); }

void PanelState::SizeClick() {
  // The position group is enabled only when "Do not change size" (index 2) is checked.
  position_enabled_ = size_ == static_cast<int>(SizeChoice::kNone);
  size_tag_ = size_;
}

void PanelState::PositionClick() { position_tag_ = position_; }

void PanelState::OrderClick() { order_tag_ = order_; }

// At least one exit condition stays on: unchecking the last one checks the
// sender again.
void PanelState::ExitClick(CheckBox sender) {
  if (!checked(CheckBox::kExitMouseMove) && !checked(CheckBox::kExitMouseButton) &&
      !checked(CheckBox::kExitKeyboard)) {
    // The nested SetCheck runs ExitClick once more, but the sender is checked by then, so it does
    // not recurse further.
    SetCheck(sender, true);
  }
}

void PanelState::Fill(const Settings& s) {
  SetSeconds(s.seconds);

  // OrderClick overwrites this tag only when the radio changes. If the radio already shows this
  // choice, the stored value stays as read.
  order_tag_ = s.display_order;
  CheckOrder(s.display_order == 1   ? OrderChoice::kRandom
             : s.display_order == 2 ? OrderChoice::kMixed
                                    : OrderChoice::kSequential);

  // Stretch 2 and 3, and any other value, select "Do not change size"; only 2 and 3 also set the
  // position radio.
  CheckSize(s.stretch == 0 ? SizeChoice::kResize : s.stretch == 1 ? SizeChoice::kStretch : SizeChoice::kNone);
  if (s.stretch == 2) CheckPosition(PositionChoice::kCenter);
  if (s.stretch == 3) CheckPosition(PositionChoice::kRandom);
  // Both handlers are called directly because the Check calls above skip them when a radio is
  // already set. This refreshes the tags and the enabled state every time.
  SizeClick();
  PositionClick();

  SetEffectSpeed(s.effect_speed);
  // A bad Effect string throws here, after the controls above have already been set.
  effects_ = DecodeEffectString(s.effect, effects_.size());

  ForEachCheckBoxSetting([&](CheckBox box, bool Settings::*field) { SetCheck(box, s.*field); });
}

Settings PanelState::ToSettings() const {
  Settings s;
  s.seconds = seconds_;
  // Resize saves 0 and stretch saves 1; no change of size saves 2 plus the position tag, so centre
  // gives 2 and random gives 3, the values Fill reads back.
  s.stretch = size_tag_ + (size_tag_ == 2 ? position_tag_ : 0);
  s.display_order = order_tag_;
  s.effect = EncodeEffectString(effects_);
  s.effect_speed = effect_speed_;
  ForEachCheckBoxSetting([&](CheckBox box, bool Settings::*field) { s.*field = checked(box); });
  return s;
}

void PanelState::PrepareFor(const PanelPayloadInfo& info) {
  website_button_visible_ = info.has_website;
  pages_[static_cast<size_t>(Page::kGeneral)] = !info.hide_general;
  pages_[static_cast<size_t>(Page::kPosition)] = !info.hide_position;
  pages_[static_cast<size_t>(Page::kEffects)] = !info.hide_effects;
  pages_[static_cast<size_t>(Page::kBehavior)] = !info.hide_behavior;
  banner_visible_ = info.banner_size > 0;
  banner_hand_cursor_ = banner_visible_ && info.has_banner_link;
  // The Sound page follows the playlist, whatever the payload's hide flag says.
  pages_[static_cast<size_t>(Page::kSound)] = info.music_count > 0;
  // Zero tracks also counts as several here, but the Sound page is hidden in that case. With
  // exactly one track, both shuffle options are hidden and the group shrinks to 47.
  const bool several_tracks = info.music_count != 1;
  visible_[Index(CheckBox::kShuffle)] = several_tracks;
  visible_[Index(CheckBox::kPlayOneRandom)] = several_tracks;
  playlist_group_height_ = several_tracks ? kPlaylistGroupHeight : kShortPlaylistGroupHeight;
}

}  // namespace lf
