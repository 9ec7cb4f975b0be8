#pragma once
// The settings as text, for the Linux player's command line: one
// "Name=value" per setting with the registry's names, and changes given the
// same way, kept by the configuration panel's rules.

#include <stdexcept>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace lf {

// A change that the panel would not allow: an unknown name, a value that is
// not a number, a choice outside its group, no exit condition left.
class SettingTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of one setting as text: numbers in decimal, Booleans as 0 or 1,
// the Effect string as its effect numbers ("1,5,115"), "all" or "none".
std::string SettingValueText(const Settings& settings, const SettingInfo& info);

// Applies "Name=value" (the name in any letter case; Booleans also as
// true/false, yes/no, on/off). Numbers of the spin controls are kept to their
// range later by PanelRules; choices of the radio groups outside their
// range are refused.
void SetSettingFromText(Settings& settings, std::string_view assignment);

// The settings as the configuration panel keeps and saves them (Seconds
// 1..60, EffectSpeed 1..10, the size and position choice). Refuses settings
// whose three exit conditions are all off.
Settings PanelRules(const Settings& settings);

}  // namespace lf
