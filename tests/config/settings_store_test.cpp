#include "config/settings_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_files.h"

namespace lf {
namespace {

TEST(FileSettingsStore, KeysRoundTripWithAnyBytes) {
  test::ScratchDir dir;
  const auto file = dir / "sub" / "settings.ini";
  const std::string odd_key = "Software\\Lumaframer\\My [odd] = title %20\n";
  const std::string odd_text = std::string("\x01\x0a\x0d=%[]\x7f\xff ok", 13);
  {
    FileSettingsStore store(file);
    EXPECT_EQ(store.ReadKey("Software\\Lumaframer\\x"), std::nullopt);  // no file yet
    store.WriteKey(odd_key, {{"Seconds", StoredValue::Dword(0xFFFFFFFFu)}, {"Effect", StoredValue::String(odd_text)}});
    store.WriteKey("Software\\Lumaframer\\", {{"Loop", StoredValue::Dword(1)}});
    store.WriteKey(odd_key, {{"Seconds", StoredValue::Dword(7)}});
  }
  FileSettingsStore again(file);
  const auto values = again.ReadKey(odd_key);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->at("Seconds"), StoredValue::Dword(7));
  EXPECT_EQ(values->at("Effect"), StoredValue::String(odd_text));
  EXPECT_EQ(again.ReadKey("Software\\Lumaframer\\")->at("Loop"), StoredValue::Dword(1));
  EXPECT_EQ(again.ReadKey("Software\\Lumaframer"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

TEST(FileSettingsStore, ForeignValueTypesReadAsOther) {
  test::ScratchDir dir;
  std::ofstream(dir / "s.ini") << "[k]\nSeconds=binary:00ff\n";
  FileSettingsStore store(dir / "s.ini");
  EXPECT_EQ(store.ReadKey("k")->at("Seconds").type, StoredValue::Type::kOther);
}

TEST(FileSettingsStore, DamagedFileIsAnError) {
  for (const char* text : {"Seconds=dword:5\n", "[k]\nSeconds\n", "[k]\nSeconds=dword:x\n",
                           "[k]\nSeconds=dword:4294967296\n", "[k]\nEffect=sz:%4\n", "[k\n"}) {
    test::ScratchDir dir;
    std::ofstream(dir / "s.ini") << text;
    FileSettingsStore store(dir / "s.ini");
    EXPECT_THROW(store.ReadKey("k"), SettingsStoreError) << text;
    EXPECT_THROW(store.WriteKey("k", {}), SettingsStoreError) << text;
  }
}

TEST(FileSettingsStore, DefaultFileIsInTheUsersConfigurationFolder) {
  const auto file = DefaultSettingsFile();
  EXPECT_EQ(file.filename(), "settings.ini");
  EXPECT_EQ(file.parent_path().filename(), "lumaframer");
}

}  // namespace
}  // namespace lf
