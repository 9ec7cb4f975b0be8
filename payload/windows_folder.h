#pragma once
// The Windows folder, where the wallpaper file is written.

#include <filesystem>

namespace lf {

// The Windows folder without a trailing separator (GetWindowsDirectoryW on
// Windows). Off Windows, where there is none, the user's temporary folder
// stands in. An override set below wins on every platform.
std::filesystem::path WindowsFolder();

// Makes WindowsFolder() return `folder` (tests); an empty path restores it.
void OverrideWindowsFolder(const std::filesystem::path& folder);

// The system's answer, without the override.
std::filesystem::path SystemWindowsFolder();

}  // namespace lf
