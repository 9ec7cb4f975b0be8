/*
 * Tests FileSettingsStore, a store of named keys each holding named values in one file. Keys and
 * string values keep every byte, and each write merges its values into the key. A damaged file
 * reads as empty and is moved aside on the next write. Writers in several threads share the file
 * through a lock file. On systems other than Windows it also checks where DefaultSettingsFile puts
 * the file, and that the folder it makes is the user's own.
 */
#include "config/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // This write names only Seconds, yet Effect is still there below, so WriteKey merges into the
    // key rather than replacing it.
    store.WriteKey(odd_key, {{"Seconds", StoredValue::Dword(7)}});
  }
  FileSettingsStore again(file);
  const auto values = again.ReadKey(odd_key);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->at("Seconds"), StoredValue::Dword(7));
  EXPECT_EQ(values->at("Effect"), StoredValue::String(odd_text));
  EXPECT_EQ(again.ReadKey("Software\\Lumaframer\\")->at("Loop"), StoredValue::Dword(1));
  // Unlike the registry, the file store keeps a trailing separator as part of the key name. The
  // name without it is a different key, and that key is missing.
  EXPECT_EQ(again.ReadKey("Software\\Lumaframer"), std::nullopt);
  // Besides the settings file only a lock file may remain, so writing leaves no temporary file
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    EXPECT_TRUE(entry.path() == file || entry.path().extension() == ".lock") << "left behind: " << entry.path();
  }
}

TEST(FileSettingsStore, ForeignValueTypesReadAsOther) {
  test::ScratchDir dir;
  // A value type the store does not know reads as kOther instead of failing the read.
  std::ofstream(dir / "s.ini") << "[k]\nSeconds=binary:00ff\n";
  FileSettingsStore store(dir / "s.ini");
  EXPECT_EQ(store.ReadKey("k")->at("Seconds").type, StoredValue::Type::kOther);
}

TEST(FileSettingsStore, ADamagedFileReadsAsEmptyWithOneWarningAndIsKeptAsideWhenWritten) {
  // Each text breaks the file in a different way. The cases are a value before any section, a line
  // with no '=', a dword that is not a number, and 4294967296, one past the largest 32-bit value.
  // The last two are a string with a lone '%' and one digit, and an unclosed section. The intact
  // [other] section after each is lost too, because the whole file is rejected.
  for (const char* text : {"Seconds=dword:5\n", "[k]\nSeconds\n", "[k]\nSeconds=dword:x\n",
                           "[k]\nSeconds=dword:4294967296\n", "[k]\nEffect=sz:%4\n", "[k\n"}) {
    test::ScratchDir dir;
    // Binary: the damaged text is compared byte for byte below.
    std::ofstream(dir / "s.ini", std::ios::binary) << text << "[other]\nLoop=dword:1\n";
    std::vector<std::string> warnings;
    FileSettingsStore store(dir / "s.ini", [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_EQ(store.ReadKey("k"), std::nullopt) << text;
    EXPECT_EQ(store.ReadKey("other"), std::nullopt) << text;
    ASSERT_EQ(warnings.size(), 1u) << text;
    EXPECT_NE(warnings[0].find("s.ini is damaged (line"), std::string::npos) << warnings[0];

    // Writing repairs it; the damaged file is kept beside it.
    store.WriteKey("k", {{"Seconds", StoredValue::Dword(9)}});
    EXPECT_EQ(store.ReadKey("k")->at("Seconds"), StoredValue::Dword(9));
    // The write starts from an empty set of keys, so the other section stays gone.
    EXPECT_EQ(store.ReadKey("other"), std::nullopt);
    const std::vector<uint8_t> kept = test::ReadFileBytes(dir / "s.ini.damaged");
    EXPECT_NE(std::string(kept.begin(), kept.end()).find(text), std::string::npos);
    // Reading and writing after the first warning do not warn again.
    EXPECT_EQ(warnings.size(), 1u);
  }
}

// Two processes saving at once (two `play --set`, or the dialog's and a
// command's): each write reads what the other wrote.
TEST(FileSettingsStore, WritersAtTheSameTimeLoseNothing) {
  test::ScratchDir dir;
  constexpr int kWriters = 4;
  constexpr int kWrites = 25;
  const auto named = [](char letter, int n) { return std::string(1, letter).append(std::to_string(n)); };
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      FileSettingsStore store(dir / "s.ini");
      for (int i = 0; i < kWrites; ++i) {
        store.WriteKey(named('k', w), {{named('V', i), StoredValue::Dword(static_cast<uint32_t>(i))}});
      }
    });
  }
  for (std::thread& t : writers) t.join();
  FileSettingsStore store(dir / "s.ini");
  for (int w = 0; w < kWriters; ++w) {
    const auto values = store.ReadKey(named('k', w));
    ASSERT_TRUE(values.has_value()) << w;
    EXPECT_EQ(values->size(), static_cast<size_t>(kWrites)) << w;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "s.ini" || name == "s.ini.lock") << "left behind: " << name;
  }
}

#ifndef _WIN32
// Sets or removes an environment variable for one scope, and restores its earlier value or its
// absence on destruction. Copying is deleted so the restore runs once. name_ is only a pointer, so
// the name must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An absolute XDG_CONFIG_HOME wins, and a relative one falls back to HOME/.config. An empty or
// relative HOME, or none at all, makes DefaultSettingsFile throw SettingsStoreError.
TEST(FileSettingsStore, TheFileIsInTheUsersOwnConfigurationFolderOrNowhere) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;  // null: refused
  } cases[] = {
      {"/cfg", "/home/me", "/cfg/lumaframer"},
      {"relative", "/home/me", "/home/me/.config/lumaframer"},
      {nullptr, "/home/me", "/home/me/.config/lumaframer"},
      {nullptr, nullptr, nullptr},
      {"", "", nullptr},
      {"cfg", "home", nullptr},
  };
  for (const auto& c : cases) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    const ScopedEnv home("HOME", c.home);
    if (c.folder == nullptr) {
      EXPECT_THROW(DefaultSettingsFile(), SettingsStoreError) << (c.home ? c.home : "no HOME");
    } else {
      EXPECT_EQ(DefaultSettingsFile(), std::filesystem::path(c.folder) / "settings.ini");
    }
  }
}

// Folders made on the way to the file get owner-only permissions, with nothing for group or
// others.
TEST(FileSettingsStore, ItsOwnFolderIsMadeForTheUserAlone) {
  test::ScratchDir dir;
  FileSettingsStore store(dir / "config" / "lumaframer" / "settings.ini");
  store.WriteKey("k", {{"Loop", StoredValue::Dword(1)}});
  EXPECT_EQ(std::filesystem::status(dir / "config" / "lumaframer").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}
#endif

}  // namespace
}  // namespace lf
