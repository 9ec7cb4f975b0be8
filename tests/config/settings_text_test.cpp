/*
 * Tests the text form of settings: each setting is printed by its name in kSettingsTable, and
 * "Name=value" changes are parsed into a Settings. PanelRules then brings the parsed values within
 * the panel's limits. Text the panel cannot hold, and a run with no exit condition left, throw
 * SettingTextError.
 */
#include "config/settings_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lf {
namespace {

std::string ValueOf(const Settings& s, std::string_view name) {
  for (const auto& info : kSettingsTable) {
    if (info.name == name) return SettingValueText(s, info);
  }
  // A name missing from the table gives "?", so a misspelt name fails the comparison.
  return "?";
}

TEST(SettingsText, PrintsEveryFormOfValue) {
  Settings s;
  s.seconds = 12;
  s.mute = true;
  s.effect = std::string("\x01\x05\x73", 3);
  EXPECT_EQ(ValueOf(s, "Seconds"), "12");
  EXPECT_EQ(ValueOf(s, "Mute"), "1");
  // Loop was never set here, so "1" is its default.
  EXPECT_EQ(ValueOf(s, "Loop"), "1");
  EXPECT_EQ(ValueOf(s, "Effect"), "1,5,115");
  s.effect.clear();
  EXPECT_EQ(ValueOf(s, "Effect"), "none");
  SetSettingFromText(s, "Effect=all");
  EXPECT_EQ(ValueOf(s, "Effect"), "all");
}

TEST(SettingsText, ChangesGoThroughThePanelsRules) {
  struct Case {
    const char* change;
    const char* name;
    const char* value;  // after the panel's rules
  };
  const Case cases[] = {
      {"Seconds=30", "Seconds", "30"},
      {"seconds=0", "Seconds", "1"},  // the spin edit keeps 1..60
      {"Seconds=3600", "Seconds", "60"},
      {"EffectSpeed=11", "EffectSpeed", "10"},
      {"EffectSpeed=-4", "EffectSpeed", "1"},
      {"Stretch=3", "Stretch", "3"},
      {"DisplayOrder=2", "DisplayOrder", "2"},
      {"Mute=yes", "Mute", "1"},
      {"LOOP=off", "Loop", "0"},
      {"ExitKeyboard=0", "ExitKeyboard", "0"},
      {"Effect=115,1,1", "Effect", "1,115"},
      {"Effect=NONE", "Effect", "none"},
  };
  for (const Case& c : cases) {
    Settings s;
    SetSettingFromText(s, c.change);
    // Values are compared only after PanelRules. Names match in any case ("seconds", "LOOP"), and
    // effects come back sorted with duplicates dropped.
    EXPECT_EQ(ValueOf(PanelRules(s), c.name), c.value) << c.change;
  }
}

TEST(SettingsText, RefusesWhatThePanelCannotHold) {
  for (const char* change : {"Seconds", "Nothing=1", "Seconds=ten", "Seconds=", "Stretch=4", "DisplayOrder=-1",
                             "Mute=2", "Effect=0", "Effect=117", "Effect=1,,2", "Effect=a"}) {
    Settings s;
    EXPECT_THROW(SetSettingFromText(s, change), SettingTextError) << change;
  }
}

TEST(SettingsText, NeverLeavesNoWayToEndARun) {
  Settings s;
  SetSettingFromText(s, "ExitMouseMove=0");
  SetSettingFromText(s, "ExitMouseButton=0");
  // Keyboard exit is still on, so the rules accept this.
  EXPECT_NO_THROW(PanelRules(s));
  SetSettingFromText(s, "ExitKeyboard=0");
  EXPECT_THROW(PanelRules(s), SettingTextError);
}

}  // namespace
}  // namespace lf
