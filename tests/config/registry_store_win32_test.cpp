/*
 * Runs RegistryStore against the real registry under the current user. It covers reading a missing
 * key, saving and loading Settings in their registry types, and values of types the store does not
 * know. Each test works in its own key, named from the process id and tick count, and TearDown
 * deletes that key's whole tree.
 */
#include "config/win32/registry_store.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"

namespace lf::win32 {
namespace {

// A key of its own below the settings root, removed afterwards.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    title_ = "lf-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    key_ = SettingsKeyName(title_);
  }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }

  std::string title_;
  std::string key_;
  RegistryStore store_;
};

TEST_F(RegistryStoreTest, MissingKeyIsNotCreatedByReading) {
  EXPECT_EQ(store_.ReadKey(key_), std::nullopt);
  HKEY k = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, SettingsRoundTripInTheirRegistryForms) {
  Settings s;
  s.seconds = 17;
  s.effect = std::string{1, 2, 115};
  s.exit_mouse_move = false;
  SaveSettings(store_, title_, s);

  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  // size must hold the buffer size on entry, and the call overwrites it. The second query passes
  // no buffer, so it reads only the type and size.
  DWORD type = 0, value = 0, size = sizeof(value);
  EXPECT_EQ(RegQueryValueExA(k, "Seconds", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 17u);
  EXPECT_EQ(RegQueryValueExA(k, "Effect", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  RegCloseKey(k);

  Settings back;
  back.seconds = 1;
  LoadSettings(store_, title_, back);
  EXPECT_EQ(back, s);
  // 13 is the number of values SaveSettings writes for one title.
  EXPECT_EQ(store_.ReadKey(key_ + "\\")->size(), 13u);  // a trailing separator names the same key
}

TEST_F(RegistryStoreTest, ForeignTypesReadAsOther) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const BYTE blob[3] = {1, 2, 3};
  RegSetValueExA(k, "Seconds", 0, REG_BINARY, blob, sizeof blob);
  // The length 2 counts the text's terminating null.
  RegSetValueExA(k, "Title", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("x"), 2);
  RegCloseKey(k);
  const auto values = store_.ReadKey(key_);
  ASSERT_TRUE(values.has_value());
  // REG_BINARY comes back as kOther, while REG_EXPAND_SZ reads as a plain string. Loading then
  // fails on the kOther Seconds.
  EXPECT_EQ(values->at("Seconds").type, StoredValue::Type::kOther);
  EXPECT_EQ(values->at("Title"), StoredValue::String("x"));
  Settings s;
  EXPECT_THROW(LoadSettings(store_, title_, s), SettingsError);
}

}  // namespace
}  // namespace lf::win32
