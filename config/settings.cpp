/*
 * Drives every operation on the settings from kSettingsTable, whose rows pair a Settings member
 * pointer with its payload home and its stored name. SettingsOf and ApplySettings copy between
 * Settings and the payload: they visit the row's member pointer and pick the home alternative of
 * the same type. LoadSettings and SaveSettings convert between members and stored dword or string
 * values. ApplyRunRules corrects values afterwards.
 */
#include "config/settings.h"

namespace lf {

// In each row, the field and home variants must hold matching types: an int32_t member with an
// int32_t header field, and the string member with an ExtraString. Otherwise std::get throws
// std::bad_variant_access at run time.
const std::array<SettingInfo, 13> kSettingsTable = {{
    {"Seconds", SettingForm::kInteger, &Settings::seconds, &PayloadHeader::seconds, PanelControl::kEdSeconds},
    {"Stretch", SettingForm::kInteger, &Settings::stretch, &PayloadHeader::stretch, PanelControl::kGbSizeAndPosition},
    {"DisplayOrder", SettingForm::kInteger, &Settings::display_order, &PayloadHeader::display_order, PanelControl::kGbOrder},
    {"DesktopStart", SettingForm::kBoolean, &Settings::desktop_start, &PayloadHeader::desktop_start, PanelControl::kCbDesktop},
    {"Loop", SettingForm::kBoolean, &Settings::loop, &PayloadHeader::loop, PanelControl::kCbLoop},
    {"Mute", SettingForm::kBoolean, &Settings::mute, &PayloadHeader::mute, PanelControl::kCbMute},
    {"ShuffleMelody", SettingForm::kBoolean, &Settings::shuffle_melody, &PayloadHeader::shuffle_melody, PanelControl::kCbShuffle},
    {"Effect", SettingForm::kString, &Settings::effect, ExtraString::kEffect, PanelControl::kLbEffects},
    {"EffectSpeed", SettingForm::kInteger, &Settings::effect_speed, &PayloadHeader::effect_speed, PanelControl::kTbEffectSpeed},
    {"PlayOneRandom", SettingForm::kBoolean, &Settings::play_one_random, &PayloadHeader::play_one_random, PanelControl::kCbPlayOneRandom},
    {"ExitMouseMove", SettingForm::kBoolean, &Settings::exit_mouse_move, &PayloadHeader::exit_mouse_move, PanelControl::kCbExitMouseMove},
    {"ExitMouseButton", SettingForm::kBoolean, &Settings::exit_mouse_button, &PayloadHeader::exit_mouse_button, PanelControl::kCbExitMouseButton},
    {"ExitKeyboard", SettingForm::kBoolean, &Settings::exit_keyboard, &PayloadHeader::exit_keyboard, PanelControl::kCbExitKeyboard},
}};

Settings SettingsOf(const PayloadHeader& header, const ExtraData& extra) {
  Settings settings;
  for (const auto& info : kSettingsTable) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // The string setting lives in ExtraData, indexed by the row's ExtraString.
            settings.*member = extra[std::get<ExtraString>(info.home)];
          } else {
            // The header member pointer of the same type T is selected, so a bool setting reads a
            // bool header field.
            settings.*member = header.*std::get<T PayloadHeader::*>(info.home);
          }
        },
        info.field);
  }
  return settings;
}

void ApplySettings(const Settings& settings, PayloadHeader& header, ExtraData& extra) {
  for (const auto& info : kSettingsTable) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            extra[std::get<ExtraString>(info.home)] = settings.*member;
          } else {
            header.*std::get<T PayloadHeader::*>(info.home) = settings.*member;
          }
        },
        info.field);
  }
}

std::string SettingsKeyName(std::string_view title) {
  return "Software\\Lumaframer\\" + std::string(title);
}

void LoadSettings(SettingsStore& store, std::string_view title, Settings& settings) {
  const auto values = store.ReadKey(SettingsKeyName(title));
  // A missing key leaves every field of `settings` untouched.
  if (!values) return;
  for (const auto& info : kSettingsTable) {
    const auto it = values->find(std::string(info.name));
    if (it == values->end()) continue;
    const StoredValue& v = it->second;
    const bool wanted_string = info.form == SettingForm::kString;
    const auto wanted = wanted_string ? StoredValue::Type::kString : StoredValue::Type::kDword;
    // The form decides the expected stored type, and integers and booleans are both stored as
    // dwords. A mismatch throws midway, after the rows before it have already overwritten their
    // fields.
    if (v.type != wanted) {
      throw SettingsError("the stored setting " + std::string(info.name) + " has the wrong type");
    }
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<T, int32_t>) {
            // The dword's bits are reinterpreted, so 4294967295 reads as -1.
            settings.*member = static_cast<int32_t>(v.dword);
          } else if constexpr (std::is_same_v<T, bool>) {
            // Any non-zero dword, such as 2, reads as true.
            settings.*member = v.dword != 0;
          } else {
            settings.*member = v.text;
          }
        },
        info.field);
  }
}

void SaveSettings(SettingsStore& store, std::string_view title, const Settings& settings) {
  NamedValues values;
  for (const auto& info : kSettingsTable) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<T, int32_t>) {
            // A negative value is stored as its 32-bit pattern, so -1 becomes 4294967295, which
            // LoadSettings turns back into -1.
            values.emplace_back(info.name, StoredValue::Dword(static_cast<uint32_t>(settings.*member)));
          } else if constexpr (std::is_same_v<T, bool>) {
            values.emplace_back(info.name, StoredValue::Dword(settings.*member ? 1 : 0));
          } else {
            values.emplace_back(info.name, StoredValue::String(settings.*member));
          }
        },
        info.field);
  }
  // All values go out in one WriteKey call, so a file store rewrites its file once.
  store.WriteKey(SettingsKeyName(title), values);
}

void ApplyRunRules(Settings& settings) {
  // Only the lower bound is enforced; a very large Seconds passes unchanged.
  if (settings.seconds < 1) settings.seconds = 1;
  if (settings.display_order < 0 || settings.display_order > 2) settings.display_order = 0;
  // If any one exit condition is on, all three are left as they are.
  if (!settings.exit_mouse_move && !settings.exit_mouse_button && !settings.exit_keyboard) {
    settings.exit_keyboard = true;
  }
}

}  // namespace lf
