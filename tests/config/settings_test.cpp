/*
 * Checks the settings layer. kSettingsTable describes each stored value, and SettingsOf and
 * ApplySettings copy settings between Settings and a payload's header and extra strings.
 * LoadSettings and SaveSettings move settings through a store under a key named from a title.
 * ApplyRunRules repairs values a run cannot use. The tests use an in-memory store, so key names
 * and stored types can be checked directly.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <set>

namespace lf {
namespace {

// These defaults differ from a default-built Settings, so a load that keeps them can be told apart
// from one that overwrites them.
Settings PayloadDefaults() {
  Settings s;
  s.seconds = 8;
  s.stretch = 1;
  s.display_order = 2;
  s.effect = "\x01\x02";
  s.effect_speed = 6;
  s.exit_mouse_move = false;
  return s;
}

TEST(Settings, TableNamesEveryValueOnceWithItsForm) {
  std::set<std::string_view> names;
  for (const auto& info : kSettingsTable) {
    names.insert(info.name);
    // Variant alternative 0 holds an integer field, 1 a boolean field, and any other a string
    // field. The stated form must agree with it.
    const auto expected = info.field.index() == 0   ? SettingForm::kInteger
                          : info.field.index() == 1 ? SettingForm::kBoolean
                                                    : SettingForm::kString;
    EXPECT_EQ(info.form, expected) << info.name;
  }
  // Equal sizes mean no name is listed twice.
  EXPECT_EQ(names.size(), kSettingsTable.size());
  EXPECT_EQ(kSettingsTable.front().name, "Seconds");
  EXPECT_EQ(kSettingsTable.back().name, "ExitKeyboard");
}

TEST(Settings, EachSettingLivesInItsPayloadField) {
  PayloadHeader header;
  header.seconds = 8;
  header.stretch = 3;
  header.display_order = 2;
  header.desktop_start = true;
  header.loop = false;
  header.mute = true;
  header.shuffle_melody = true;
  header.effect_speed = 10;
  header.play_one_random = true;
  header.exit_mouse_move = false;
  header.exit_mouse_button = false;
  header.exit_keyboard = true;
  header.image_count = 4;  // not a setting
  ExtraData extra;
  extra[ExtraString::kEffect] = "\x03\x04";
  extra[ExtraString::kTitle] = "T";

  const Settings s = SettingsOf(header, extra);
  EXPECT_EQ(s.seconds, 8);
  EXPECT_EQ(s.stretch, 3);
  EXPECT_EQ(s.display_order, 2);
  EXPECT_TRUE(s.desktop_start && !s.loop && s.mute && s.shuffle_melody && s.play_one_random);
  EXPECT_EQ(s.effect_speed, 10);
  EXPECT_EQ(s.effect, "\x03\x04");
  EXPECT_FALSE(s.exit_mouse_move || s.exit_mouse_button);
  EXPECT_TRUE(s.exit_keyboard);

  PayloadHeader other;
  ExtraData other_extra;
  other_extra[ExtraString::kTitle] = "kept";
  // ApplySettings writes only the setting fields: image_count keeps its default 0, and the title
  // in the extra strings is left as it was.
  ApplySettings(s, other, other_extra);
  EXPECT_EQ(SettingsOf(other, other_extra), s);
  EXPECT_EQ(other.image_count, 0);
  EXPECT_EQ(other_extra[ExtraString::kTitle], "kept");
}

TEST(Settings, FirstRunKeepsTheDefaultsAndSavingWritesAllThirteen) {
  MemorySettingsStore store;
  Settings s = PayloadDefaults();
  LoadSettings(store, "My Saver", s);
  EXPECT_EQ(s, PayloadDefaults());
  EXPECT_TRUE(store.keys().empty());  // reading creates nothing

  SaveSettings(store, "My Saver", s);
  const auto& values = store.keys().at("Software\\Lumaframer\\My Saver");
  // All thirteen values go under "Software\Lumaframer\" plus the title. Booleans are stored as
  // Dwords of 0 or 1, and the effect as a string.
  EXPECT_EQ(values.size(), 13u);
  EXPECT_EQ(values.at("Seconds"), StoredValue::Dword(8));
  EXPECT_EQ(values.at("Effect"), StoredValue::String("\x01\x02"));
  EXPECT_EQ(values.at("ExitMouseMove"), StoredValue::Dword(0));
  EXPECT_EQ(values.at("ExitKeyboard"), StoredValue::Dword(1));

  Settings again;
  LoadSettings(store, "My Saver", again);
  EXPECT_EQ(again, s);
}

TEST(Settings, StoredValuesReplaceOnlyWhatExists) {
  MemorySettingsStore store;
  // A stored Seconds of 0xFFFFFFFF loads as -1, because the Dword is read as a signed 32-bit
  // value. The unrelated value is ignored even though its kOther type fails the load under a known
  // name. Settings that are not stored keep their defaults.
  store.WriteKey("Software\\Lumaframer\\T", {{"Seconds", StoredValue::Dword(0xFFFFFFFFu)},
                                             {"Mute", StoredValue::Dword(7)},
                                             {"Effect", StoredValue::String("\x73")},
                                             {"Unrelated", StoredValue::Other()}});
  Settings s = PayloadDefaults();
  LoadSettings(store, "T", s);
  Settings expected = PayloadDefaults();
  expected.seconds = -1;  // out of range is taken as it stands
  expected.mute = true;   // any non-zero number is true
  expected.effect = "\x73";
  EXPECT_EQ(s, expected);
}

TEST(Settings, ValueNamesAreMatchedWithoutRegardToCase) {
  // The registry keeps names as written but finds them in any letter case.
  MemorySettingsStore store;
  store.WriteKey("Software\\Lumaframer\\T", {{"seconds", StoredValue::Dword(17)},
                                             {"EFFECTSPEED", StoredValue::Dword(9)},
                                             {"exitMouseMove", StoredValue::Dword(0)}});
  Settings s = PayloadDefaults();
  LoadSettings(store, "T", s);
  EXPECT_EQ(s.seconds, 17);
  EXPECT_EQ(s.effect_speed, 9);
  EXPECT_FALSE(s.exit_mouse_move);

  // Saving then replaces those values instead of adding a second of each.
  SaveSettings(store, "T", s);
  EXPECT_EQ(store.keys()["Software\\Lumaframer\\T"].size(), 13u);
}

// With an empty title the key keeps its trailing separator.
TEST(Settings, EmptyTitleUsesTheRootKey) {
  MemorySettingsStore store;
  SaveSettings(store, "", Settings{});
  EXPECT_EQ(store.keys().count("Software\\Lumaframer\\"), 1u);
}

// A known name with the wrong stored type makes the whole load throw SettingsError. That holds for
// a string where a number belongs, a Dword for the effect, and an unknown type.
TEST(Settings, ValueOfTheWrongTypeFailsTheLoad) {
  const struct {
    const char* name;
    StoredValue value;
  } cases[] = {
      {"Seconds", StoredValue::String("5")},
      {"Loop", StoredValue::String("1")},
      {"Effect", StoredValue::Dword(3)},
      {"ExitKeyboard", StoredValue::Other()},
  };
  for (const auto& c : cases) {
    MemorySettingsStore store;
    store.WriteKey(SettingsKeyName("T"), {{c.name, c.value}});
    Settings s;
    EXPECT_THROW(LoadSettings(store, "T", s), SettingsError) << c.name;
  }
}

// Seconds below 1 become 1, and an order of 7 or -1 becomes 0. When all three exit conditions are
// off, the keyboard one is turned on. The two mouse conditions are left as given in every case.
TEST(Settings, RunRulesRepairWhatOnlyAHandEditedStoreProduces) {
  const struct {
    int32_t seconds, order;
    bool move, button, keyboard;
    int32_t want_seconds, want_order;
    bool want_keyboard;
  } cases[] = {
      {5, 1, true, false, false, 5, 1, false},
      {0, 2, false, false, false, 1, 2, true},
      {-30, 7, false, true, false, 1, 0, false},
      {60, -1, false, false, true, 60, 0, true},
  };
  for (const auto& c : cases) {
    Settings s;
    s.seconds = c.seconds;
    s.display_order = c.order;
    s.exit_mouse_move = c.move;
    s.exit_mouse_button = c.button;
    s.exit_keyboard = c.keyboard;
    ApplyRunRules(s);
    EXPECT_EQ(s.seconds, c.want_seconds);
    EXPECT_EQ(s.display_order, c.want_order);
    EXPECT_EQ(s.exit_keyboard, c.want_keyboard) << c.seconds;
    EXPECT_EQ(s.exit_mouse_move, c.move);
    EXPECT_EQ(s.exit_mouse_button, c.button);
  }
}

}  // namespace
}  // namespace lf
