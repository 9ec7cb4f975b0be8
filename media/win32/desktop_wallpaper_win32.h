#pragma once
// The desktop's side of the wallpaper command on Windows: the values under
// the user's desktop settings and the wallpaper applied at once.

#include <filesystem>

#include "media/wallpaper.h"

namespace lf::win32 {

class RegistryDesktopWallpaper final : public DesktopWallpaper {
 public:
  // Writes "Wallpaper", "TileWallpaper", "WallpaperStyle",
  // "WallpaperOriginX" and "WallpaperOriginY" (strings, in that order)
  // under HKEY_CURRENT_USER\Control Panel\Desktop, then hands the file to
  // the system, kept for the user's next sessions and announced to running
  // programs. Throws std::system_error.
  void SetWallpaper(const std::filesystem::path& file, const WallpaperValues& values) override;
};

// The user's own folder for the wallpaper file (the local application data
// folder's "Lumaframer"), made when missing: the Windows folder, where it
// once went, is not the user's to write. Throws std::system_error or
// std::filesystem::filesystem_error.
std::filesystem::path WallpaperFolder();

}  // namespace lf::win32
