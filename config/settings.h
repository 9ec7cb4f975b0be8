#pragma once
// The thirteen user settings: one table that names each setting's registry
// value, its form, where it lives in memory and which panel control shows
// it; loading applies stored values over the payload's defaults, saving
// writes all thirteen back.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "config/settings_store.h"
#include "payload/records.h"

namespace lf {

// The effective settings of a run. Each field mirrors the payload header
// field of the same name (Effect: the ExtraData string), which holds the
// screen saver's default.
struct Settings {
  int32_t seconds = 5;
  int32_t stretch = 0;
  int32_t display_order = 0;
  bool desktop_start = false;
  bool loop = true;
  bool mute = false;
  bool shuffle_melody = false;
  std::string effect;
  int32_t effect_speed = 4;
  bool play_one_random = false;
  bool exit_mouse_move = true;
  bool exit_mouse_button = true;
  bool exit_keyboard = true;

  friend bool operator==(const Settings&, const Settings&) = default;
};

enum class SettingForm { kInteger, kBoolean, kString };

// The panel control that shows a setting.
enum class PanelControl {
  kEdSeconds,
  kGbSizeAndPosition,
  kGbOrder,
  kCbDesktop,
  kCbLoop,
  kCbMute,
  kCbShuffle,
  kLbEffects,
  kTbEffectSpeed,
  kCbPlayOneRandom,
  kCbExitMouseMove,
  kCbExitMouseButton,
  kCbExitKeyboard,
};

struct SettingInfo {
  std::string_view name;  // the registry value's name
  SettingForm form;
  std::variant<int32_t Settings::*, bool Settings::*, std::string Settings::*> field;
  // The setting's home in the payload: a header field, or a string.
  std::variant<int32_t PayloadHeader::*, bool PayloadHeader::*, ExtraString> home;
  PanelControl control;
};

// In the order in which they are read and written.
extern const std::array<SettingInfo, 13> kSettingsTable;

// A stored value that cannot be read as its setting (for example Seconds
// stored as a string).
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Software\Lumaframer\" + title, below the current user's root. The title
// is taken as it stands.
std::string SettingsKeyName(std::string_view title);

// The settings as the payload's header and strings hold them, and back.
Settings SettingsOf(const PayloadHeader& header, const ExtraData& extra);
void ApplySettings(const Settings& settings, PayloadHeader& header, ExtraData& extra);

// Overwrites each setting whose value exists in the title's key; a missing
// key or value leaves the default. Throws SettingsError for a value of the
// wrong type, and whatever the store throws.
void LoadSettings(SettingsStore& store, std::string_view title, Settings& settings);

// Writes all thirteen values into the title's key, creating it if needed.
void SaveSettings(SettingsStore& store, std::string_view title, const Settings& settings);

// Rules of a full-screen run over settings that only a hand-edited store
// can produce: Seconds below 1 counts as 1, a DisplayOrder outside 0..2 as
// sequential, and a run whose three exit conditions are all off gets the
// keyboard condition, so that some input can still end it.
void ApplyRunRules(Settings& settings);

}  // namespace lf
