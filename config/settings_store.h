#pragma once
// Where the user's settings live: a key (a path of names below the current
// user's settings root) holding named values. The registry on Windows, a file
// in the user's configuration folder elsewhere, memory in tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lf {

// A stored value in its registry form: a 32-bit number (REG_DWORD), a string
// (REG_SZ), or something else that no setting can be read from.
struct StoredValue {
  enum class Type { kDword, kString, kOther };
  Type type = Type::kOther;
  uint32_t dword = 0;
  std::string text;

  static StoredValue Dword(uint32_t v) { return {Type::kDword, v, {}}; }
  static StoredValue String(std::string s) { return {Type::kString, 0, std::move(s)}; }
  static StoredValue Other() { return {Type::kOther, 0, {}}; }
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

// Value names compare as the registry compares them: without regard to the
// case of ASCII letters, so "seconds" is the value Seconds.
struct ValueNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

using StoredValues = std::map<std::string, StoredValue, ValueNameLess>;
using NamedValues = std::vector<std::pair<std::string, StoredValue>>;

// A store that cannot be read or written as asked.
class SettingsStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The values of `key`, or nothing when the key does not exist (the key is
  // never created by reading).
  virtual std::optional<StoredValues> ReadKey(const std::string& key) = 0;
  // Creates `key` if needed and writes the values into it, replacing values
  // of the same names. Throws SettingsStoreError when that fails.
  virtual void WriteKey(const std::string& key, const NamedValues& values) = 0;
};

class MemorySettingsStore final : public SettingsStore {
 public:
  std::optional<StoredValues> ReadKey(const std::string& key) override;
  void WriteKey(const std::string& key, const NamedValues& values) override;

  std::map<std::string, StoredValues>& keys() { return keys_; }

 private:
  std::map<std::string, StoredValues> keys_;
};

// Keys and values in one text file, replaced as a whole on every write so that
// an interrupted write leaves the previous file. Writers take turns through a
// lock file beside it ("NAME.lock"), each reading the file afresh, so two
// processes writing at once lose neither's values.
//
// A damaged file reads as one without keys: `warn` hears of it once, and the
// next write keeps the damaged file as "NAME.damaged" before it writes the
// new one. A file that cannot be read at all is an error.
class FileSettingsStore final : public SettingsStore {
 public:
  using WarnFn = std::function<void(const std::string& message)>;
  explicit FileSettingsStore(std::filesystem::path file, WarnFn warn = {})
      : file_(std::move(file)), warn_(std::move(warn)) {}

  std::optional<StoredValues> ReadKey(const std::string& key) override;
  void WriteKey(const std::string& key, const NamedValues& values) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  // Every key of the file, none when it is damaged (`damaged` then says
  // so); throws SettingsStoreError when it cannot be read.
  std::map<std::string, StoredValues> Load(bool* damaged = nullptr);

  std::filesystem::path file_;
  WarnFn warn_;
  bool warned_ = false;
};

// The settings file of this user: settings.ini in the "lumaframer" folder of
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config; on
// Windows %APPDATA%). Throws SettingsStoreError when the user has none (no
// such variable holds an absolute path): the shared temporary folder is no
// place for one user's settings.
std::filesystem::path DefaultSettingsFile();

}  // namespace lf
