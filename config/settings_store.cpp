/*
 * Keeps settings as named keys of typed values, either in memory or in a text file.
 * FileSettingsStore reads the whole file on every ReadKey and rewrites it on every WriteKey. Under
 * a lock file, WriteKey reloads the file, merges the new values into the key and serialises all
 * keys. It writes them to a randomly named temporary file beside the settings and renames that
 * over the original. A file with any unreadable line counts as empty, and the next write moves it
 * aside.
 */
#include "config/settings_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "payload/private_files.h"

namespace lf {

// Only A to Z are folded, so "Seconds" and "SECONDS" compare equal, while non-ASCII bytes compare
// as they are.
bool ValueNameLess::operator()(std::string_view a, std::string_view b) const {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return lower(x) < lower(y); });
}

std::optional<StoredValues> MemorySettingsStore::ReadKey(const std::string& key) {
  const auto it = keys_.find(key);
  if (it == keys_.end()) return std::nullopt;
  // Returns a copy of the key's values.
  return it->second;
}

void MemorySettingsStore::WriteKey(const std::string& key, const NamedValues& values) {
  auto& stored = keys_[key];
  // Merges: values already in the key that `values` does not name are kept.
  for (const auto& [name, value] : values) stored[name] = value;
}

// File format: one "[key]" line per key, then one "name=type:value" line per
// value, type being "dword" (decimal) or "sz". Bytes that would break a line
// (controls, '%', '=', brackets, non-ASCII) are written as %XX.
namespace {

// Each escaped byte becomes '%' plus two upper-case hex digits; a newline becomes %0A and '='
// becomes %3D. Escaping '=' keeps the first '=' of a line as the name separator, and escaping '['
// keeps a value line from being read as a key line.
std::string Escape(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '%' || c == '=' || c == '[' || c == ']') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Accepts lower-case hex as well as upper-case, and returns none for a '%' not followed by two hex
// digits.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two more characters are needed, so a trailing "%4" fails.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<StoredValue> ParseValue(std::string_view text) {
  if (text.starts_with("dword:")) {
    const std::string digits(text.substr(6));
    // At most ten digits keeps stoull in range; values from 4294967296 to 9999999999 pass this
    // check and are rejected just below.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    const unsigned long long v = std::stoull(digits);
    if (v > 0xFFFFFFFFull) return std::nullopt;
    return StoredValue::Dword(static_cast<uint32_t>(v));
  }
  if (text.starts_with("sz:")) {
    auto s = Unescape(text.substr(3));
    if (!s) return std::nullopt;
    return StoredValue::String(std::move(*s));
  }
  // A type this program does not write: kept as a value no setting reads.
  if (text.find(':') != std::string_view::npos) return StoredValue::Other();
  return std::nullopt;
}

std::string FormatValue(const StoredValue& v) {
  switch (v.type) {
    case StoredValue::Type::kDword: return "dword:" + std::to_string(v.dword);
    case StoredValue::Type::kString: return "sz:" + Escape(v.text);
    case StoredValue::Type::kOther: break;
  }
  // Other is written back as "other:", which ParseValue reads as Other again, so values of unknown
  // type survive a rewrite, though without their contents.
  return "other:";
}

}  // namespace

// Returns every key, or nothing when the file does not exist or is damaged. Only a failed open of
// an existing file, or a read error, throws.
std::map<std::string, StoredValues> FileSettingsStore::Load(bool* damaged) {
  if (damaged != nullptr) *damaged = false;
  std::map<std::string, StoredValues> keys;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return keys;
    throw SettingsStoreError("cannot read the settings file " + file_.string());
  }
  std::string line;
  StoredValues* current = nullptr;
  int number = 0;
  std::optional<int> damaged_line;
  // Parsing stops at the first bad line, and its number is kept for the warning.
  while (!damaged_line && std::getline(in, line)) {
    ++number;
    // Tolerates CRLF line endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and lines starting with '#' are skipped, including the header line that WriteKey
    // writes.
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      // A key line must end in ']', and its inside is unescaped; "[a%5Db]" names the key "a]b",
      // while "[" alone is damage.
      auto key = line.back() == ']' ? Unescape(std::string_view(line).substr(1, line.size() - 2)) : std::nullopt;
      if (!key) {
        damaged_line = number;
        break;
      }
      current = &keys[*key];
      continue;
    }
    const size_t eq = line.find('=');
    // A value line before any key line counts as damage.
    if (current == nullptr || eq == std::string::npos) {
      damaged_line = number;
      break;
    }
    auto name = Unescape(std::string_view(line).substr(0, eq));
    auto value = ParseValue(std::string_view(line).substr(eq + 1));
    if (!name || !value) {
      damaged_line = number;
      break;
    }
    (*current)[*name] = std::move(*value);
  }
  if (in.bad()) throw SettingsStoreError("cannot read the settings file " + file_.string());
  if (!damaged_line) return keys;
  // Nothing of a damaged file is trusted: every saver runs on its own
  // defaults until the settings are written again.
  if (damaged != nullptr) *damaged = true;
  // The warning is given at most once per store object, although every later Load of the damaged
  // file returns nothing again.
  if (warn_ && !warned_) {
    warned_ = true;
    warn_("the settings file " + file_.string() + " is damaged (line " + std::to_string(*damaged_line) +
          "); its settings are not used, and it is kept as " + file_.filename().string() +
          ".damaged when settings are next saved");
  }
  return {};
}

std::optional<StoredValues> FileSettingsStore::ReadKey(const std::string& key) {
  // Rereads the whole file on each call, so changes made by other writers are seen.
  auto keys = Load();
  const auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  return std::move(it->second);
}

void FileSettingsStore::WriteKey(const std::string& key, const NamedValues& values) {
  std::error_code ec;
  const std::filesystem::path folder = file_.parent_path();
  // Only the last folder is made private; its parents are created with default permissions, and
  // errors there are ignored.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    // Only the program's own folder is made here, for the user alone.
    std::filesystem::create_directories(folder.parent_path(), ec);
    try {
      MakePrivateFolder(folder);
    } catch (const std::system_error&) {
      throw SettingsStoreError("cannot create the settings folder " + folder.string());
    }
  }
  auto suffixed = [this](const char* suffix) {
    auto name = file_;
    name += suffix;
    return name;
  };
  std::optional<FileLock> lock;
  try {
    // Held through the reload, merge and rename below, until WriteKey returns.
    lock.emplace(suffixed(".lock"));
  } catch (const std::system_error& e) {
    throw SettingsStoreError("cannot lock the settings file " + file_.string() + ": " + e.what());
  }

  bool damaged = false;
  // Reloading under the lock merges into the file's current content; a damaged file reloads as
  // empty, so only this key's values are written.
  auto keys = Load(&damaged);
  auto& stored = keys[key];
  for (const auto& [name, value] : values) stored[name] = value;

  std::ostringstream text;
  text << "# Lumaframer screen-saver settings\n";
  // Keys are written in std::map order, not in insertion order.
  for (const auto& [k, vals] : keys) {
    text << '[' << Escape(k) << "]\n";
    for (const auto& [name, value] : vals) text << Escape(name) << '=' << FormatValue(value) << '\n';
  }
  const std::string bytes = text.str();

  // A name of its own beside the file: another writer's never collides.
  std::filesystem::path temp;
  std::optional<NewFile> out;
  std::random_device random;
  // Up to sixteen random names are tried before giving up.
  for (int attempt = 0; !out; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".new-%08x", static_cast<unsigned>(random()));
    temp = suffixed(suffix);
    try {
      out.emplace(temp);
    } catch (const std::system_error&) {
      if (attempt == 15) throw SettingsStoreError("cannot write the settings file " + temp.string());
    }
  }
  try {
    out->Write(bytes.data(), bytes.size());
    out->Close();
  } catch (const std::system_error&) {
    // Closes the temporary file before it is removed.
    out.reset();
    std::filesystem::remove(temp, ec);
    throw SettingsStoreError("cannot write the settings file " + temp.string());
  }
  // The damaged file is kept under its .damaged name before the new one takes its place; a failure
  // of this rename is ignored.
  if (damaged) std::filesystem::rename(file_, suffixed(".damaged"), ec);
  std::filesystem::rename(temp, file_, ec);
  // Only a failure of the final rename is reported, and the temporary file is removed first so
  // that none is left beside the settings.
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw SettingsStoreError("cannot replace the settings file " + file_.string());
  }
}

std::filesystem::path DefaultSettingsFile() {
  std::filesystem::path base;
  // An unset or relative variable counts as absent.
  const auto absolute = [](const char* value) { return value != nullptr && std::filesystem::path(value).is_absolute(); };
#ifdef _WIN32
  if (const char* appdata = std::getenv("APPDATA"); absolute(appdata)) base = appdata;
#else
  // XDG_CONFIG_HOME takes precedence over HOME/.config; with only HOME=/home/u set, the file is
  // /home/u/.config/lumaframer/settings.ini.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); absolute(xdg)) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); absolute(home)) {
    base = std::filesystem::path(home) / ".config";
  }
#endif
  if (base.empty()) {
    throw SettingsStoreError(
        "there is no configuration folder for this user's settings (set HOME or XDG_CONFIG_HOME to one)");
  }
  return base / "lumaframer" / "settings.ini";
}

}  // namespace lf
