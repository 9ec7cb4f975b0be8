#pragma once
// The configuration panel's working state without its window: the values
// of its controls, the tags of its radio groups, the rules its click
// handlers keep, and which of its parts are shown for a given payload.
// The dialog shows this state and feeds the user's clicks back into it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/settings.h"
#include "trans/catalogue.h"

namespace lf {

// The panel's list holds every effect of the catalogue.
constexpr size_t kPanelEffectCount = static_cast<size_t>(kEffectCount);

enum class OrderChoice { kSequential, kRandom, kMixed };
enum class SizeChoice { kResize, kStretch, kNone };
enum class PositionChoice { kCenter, kRandom };
enum class CheckBox { kDesktop, kLoop, kMute, kShuffle, kPlayOneRandom, kExitMouseMove, kExitMouseButton, kExitKeyboard };
enum class Page { kGeneral, kPosition, kEffects, kSound, kBehavior };

// What the panel's set-up reads from the payload.
struct PanelPayloadInfo {
  bool has_website = false;
  bool has_banner_link = false;
  int32_t banner_size = 0;
  int32_t music_count = 0;
  bool hide_general = false;
  bool hide_position = false;
  bool hide_effects = false;
  bool hide_sound = false;
  bool hide_behavior = false;
};

class PanelState {
 public:
  static constexpr int32_t kWidth = 505;
  static constexpr int32_t kHeight = 381;
  static constexpr int32_t kBannerHeight = 69;
  static constexpr int32_t kPlaylistGroupHeight = 93;
  // The bottom of "Repeat playlist" (20 + 17) plus 10.
  static constexpr int32_t kShortPlaylistGroupHeight = 47;
  static constexpr int32_t kMinSeconds = 1, kMaxSeconds = 60;
  static constexpr int32_t kMinEffectSpeed = 1, kMaxEffectSpeed = 10;

  // The controls as designed.
  explicit PanelState(size_t effect_count = kPanelEffectCount);

  // Changes made by the user or by a program step. A check box or radio
  // button whose state changes runs its click handler; setting a control to
  // the state it has runs nothing.
  void SetSeconds(int32_t seconds);  // kept to 1..60
  void SetEffectSpeed(int32_t speed);  // kept to 1..10
  void CheckOrder(OrderChoice choice);
  void CheckSize(SizeChoice choice);
  void CheckPosition(PositionChoice choice);
  void SetCheck(CheckBox box, bool checked);
  void SetEffectChecked(size_t index, bool checked);
  void ToggleEffect(size_t index);
  void SelectAllEffects();
  void SelectNoEffects();

  // Fills the controls from the effective settings. Throws SettingsError
  // for an Effect string that names no effect.
  void Fill(const Settings& settings);
  // The settings as the panel holds them, for saving.
  Settings ToSettings() const;

  // Shows and hides the panel's parts for this payload (website button,
  // pages, banner strip, playlist options).
  void PrepareFor(const PanelPayloadInfo& info);

  int32_t seconds() const { return seconds_; }
  int32_t effect_speed() const { return effect_speed_; }
  // The checked radio of a group; the order group starts with none.
  bool order_checked(OrderChoice c) const { return order_ == static_cast<int>(c); }
  bool size_checked(SizeChoice c) const { return size_ == static_cast<int>(c); }
  bool position_checked(PositionChoice c) const { return position_ == static_cast<int>(c); }
  bool checked(CheckBox box) const { return checks_[static_cast<size_t>(box)]; }
  const std::vector<bool>& effects() const { return effects_; }

  int32_t size_tag() const { return size_tag_; }
  int32_t position_tag() const { return position_tag_; }
  int32_t order_tag() const { return order_tag_; }
  // The position group and its radios are enabled only with "Do not change size".
  bool position_enabled() const { return position_enabled_; }

  bool website_button_visible() const { return website_button_visible_; }
  bool page_visible(Page p) const { return pages_[static_cast<size_t>(p)]; }
  bool banner_visible() const { return banner_visible_; }
  bool banner_hand_cursor() const { return banner_hand_cursor_; }
  bool visible(CheckBox box) const { return visible_[static_cast<size_t>(box)]; }
  int32_t playlist_group_height() const { return playlist_group_height_; }
  // The dialog's client area: the panel, less the banner strip when it is hidden.
  int32_t client_width() const { return kWidth; }
  int32_t client_height() const { return banner_visible_ ? kHeight : kHeight - kBannerHeight; }
  // Top of the part below the banner strip (pages, buttons, credit line).
  int32_t controls_top() const { return banner_visible_ ? kBannerHeight : 0; }

 private:
  void SizeClick();
  void PositionClick();
  void OrderClick();
  void ExitClick(CheckBox sender);

  int32_t seconds_ = 5;
  int32_t effect_speed_ = 4;
  int order_ = -1;
  int size_ = static_cast<int>(SizeChoice::kResize);
  int position_ = static_cast<int>(PositionChoice::kCenter);
  std::array<bool, 8> checks_{};
  std::vector<bool> effects_;
  int32_t size_tag_ = 0;
  int32_t position_tag_ = 0;
  int32_t order_tag_ = 0;
  bool position_enabled_ = false;

  bool website_button_visible_ = true;
  std::array<bool, 5> pages_{true, true, true, true, true};
  bool banner_visible_ = true;
  bool banner_hand_cursor_ = false;
  std::array<bool, 8> visible_{true, true, true, true, true, true, true, true};
  int32_t playlist_group_height_ = kPlaylistGroupHeight;
};

}  // namespace lf
