/*
 * Keeps settings keys in the registry below root_, through the Win32 API. KeyPath trims the key's
 * name, and KeyHandle closes each opened key when its scope ends, a throw included. ReadKey
 * enumerates every value of a key into StoredValues by type, and WriteKey creates the key and sets
 * each value in turn. A failing value stops WriteKey, and the values already written stay.
 */
#include "config/win32/registry_store.h"

#include <cstring>
#include <vector>

namespace lf::win32 {
namespace {

// Key names are relative to the root; trailing separators name the same key.
std::string KeyPath(const std::string& key) {
  std::string path = key;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  size_t start = 0;
  while (start < path.size() && path[start] == '\\') ++start;
  return path.substr(start);
}

class KeyHandle {
 public:
  KeyHandle() = default;
  ~KeyHandle() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  // Only for a fresh handle, for RegOpenKeyExA or RegCreateKeyExA to fill.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<StoredValues> RegistryStore::ReadKey(const std::string& key) {
  KeyHandle handle;
  // A missing key and a refused access both give nothing.
  if (RegOpenKeyExA(root_, KeyPath(key).c_str(), 0, KEY_READ, handle.out()) != ERROR_SUCCESS) return std::nullopt;

  DWORD count = 0, longest_name = 0, longest_data = 0;
  if (RegQueryInfoKeyA(handle.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest_name,
                       &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  StoredValues values;
  // The queried longest name leaves out its terminator; the extra bytes leave room for it and for
  // a string's terminator.
  std::vector<char> name(longest_name + 2);
  std::vector<BYTE> data(longest_data + 2);
  for (DWORD i = 0; i < count; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG rc = RegEnumValueA(handle.get(), i, name.data(), &name_size, nullptr, &type, data.data(), &data_size);
    // Values removed since the query end the enumeration early.
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;  // changed under us: skip it
    const std::string value_name(name.data(), name_size);
    // A REG_DWORD of any other size becomes Other below.
    if (type == REG_DWORD && data_size == sizeof(DWORD)) {
      DWORD v = 0;
      memcpy(&v, data.data(), sizeof v);
      values[value_name] = StoredValue::Dword(v);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::string text(reinterpret_cast<const char*>(data.data()), data_size);
      // Stored strings may or may not carry their terminator.
      if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      values[value_name] = StoredValue::String(std::move(text));
    } else {
      values[value_name] = StoredValue::Other();
    }
  }
  return values;
}

void RegistryStore::WriteKey(const std::string& key, const NamedValues& values) {
  KeyHandle handle;
  LONG rc = RegCreateKeyExA(root_, KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            handle.out(), nullptr);
  // The message names the key as the caller gave it, untrimmed.
  if (rc != ERROR_SUCCESS) throw SettingsStoreError("cannot create the registry key " + key);
  for (const auto& [name, value] : values) {
    switch (value.type) {
      case StoredValue::Type::kDword: {
        const DWORD v = value.dword;
        rc = RegSetValueExA(handle.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        break;
      }
      case StoredValue::Type::kString:
        rc = RegSetValueExA(handle.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                            static_cast<DWORD>(value.text.size() + 1));
        break;
      case StoredValue::Type::kOther:
        // Other cannot be written: it becomes an error and throws below.
        rc = ERROR_INVALID_PARAMETER;
        break;
    }
    if (rc != ERROR_SUCCESS) throw SettingsStoreError("cannot write the registry value " + name);
  }
}

}  // namespace lf::win32
