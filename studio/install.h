#pragma once
// Installing the built screen saver for the user alone, as the system's own
// settings would: on Windows in %LOCALAPPDATA%\Lumaframer\Screen Savers,
// made the current one through SCRNSAVE.EXE and ScreenSaveActive under
// HKCU\Control Panel\Desktop; elsewhere under the user's data folder, with
// the hack's line added to ~/.xscreensaver's programs: list (the file kept
// as it was beside it). Each says what it changed and how to undo it.

#include <filesystem>
#include <string>
#include <vector>

namespace lf::studio {

struct InstallPlaces {
  std::filesystem::path folder;         // where the saver goes
  std::filesystem::path settings_file;  // ~/.xscreensaver (not on Windows)
  std::filesystem::path command;        // the lumaframer command the hack runs (not on Windows)
  std::string registry_key;             // under HKCU (Windows only)
};

// This user's places; throws StudioError(500) when the system names none.
InstallPlaces DefaultInstallPlaces();

struct InstallReport {
  std::filesystem::path saver;
  std::vector<std::string> changes;  // sentences, what was changed
  std::vector<std::string> undo;     // sentences, how to undo it
};

// What Install will change, as sentences for the person to confirm.
std::vector<std::string> InstallPlan(const InstallPlaces& places, const std::string& saver_name);

// Makes `saver` (a built screen saver in places.folder) the current one.
// Throws StudioError(500) with what failed; nothing is half changed.
InstallReport RegisterSaver(const std::filesystem::path& saver, const std::string& title, const InstallPlaces& places);

// The name the hack or the list shows: the title without quotes, backslashes
// or control characters.
std::string ListedTitle(const std::string& title);

}  // namespace lf::studio
