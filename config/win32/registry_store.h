#pragma once
// The settings store in the registry, below one root key (the current user's
// by default).

#include <windows.h>

#include "config/settings_store.h"

namespace lf::win32 {

class RegistryStore final : public SettingsStore {
 public:
  explicit RegistryStore(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

  // Values of the key: REG_DWORD as numbers, REG_SZ and REG_EXPAND_SZ as
  // strings, every other type as a value no setting reads. A key that does
  // not exist or cannot be opened for reading gives nothing.
  std::optional<StoredValues> ReadKey(const std::string& key) override;
  void WriteKey(const std::string& key, const NamedValues& values) override;

 private:
  HKEY root_;
};

}  // namespace lf::win32
