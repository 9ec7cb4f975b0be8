#pragma once
// `lumaframer play --settings` and `--set`: the settings a run of a screen
// saver uses, printed or changed in the store.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "config/settings_store.h"

namespace lf::tools {

// Applies `changes` ("Name=value", in order, kept by the configuration
// panel's rules) and saves all settings when there are any, then prints the
// effective settings when `print`. Returns the exit code: 2 for a change
// the panel refuses (nothing is saved then), 1 for a file without a
// readable payload or a damaged store.
int PlaySettings(const std::filesystem::path& saver, SettingsStore& store, const std::vector<std::string>& changes,
                 bool print, std::ostream& out, std::ostream& err);

}  // namespace lf::tools
