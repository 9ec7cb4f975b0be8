#pragma once
// The wallpaper command: the picture on screen written as a Windows bitmap
// and handed to the desktop with the values of its style.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gfx/bitmap32.h"
#include "gfx/text.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"

namespace lf {

// The file name of the wallpaper; it stays after the run and is replaced
// the next time.
inline constexpr char kWallpaperFileName[] = "Screen Saver Wallpaper.bmp";
// The notice shown at (kWallpaperNoticeX, kWallpaperNoticeY) of the screen
// while the command works, until the next item replaces the picture: the
// text in a canvas's default font and colours, black on white.
inline constexpr char kSettingWallpaperText[] = "Setting this picture as wallpaper";
inline constexpr int32_t kWallpaperNoticeX = 100;
inline constexpr int32_t kWallpaperNoticeY = 200;
// The same notice with another message: a failure is told there too, since
// a message box during a run would sit behind the saver's topmost windows.
Bitmap32 WallpaperNotice(TextRenderer& text, std::string_view message = kSettingWallpaperText);
// The message of a failed command, with its reason.
std::string WallpaperFailureText(std::string_view reason);

// The string values under the desktop's settings key for one style:
// 0 tiled, 1 centred, 3 at the given origin, any other (2 included)
// stretched with that style number.
struct WallpaperValues {
  std::string tile_wallpaper;
  std::string wallpaper_style;
  std::string origin_x;
  std::string origin_y;

  friend bool operator==(const WallpaperValues&, const WallpaperValues&) = default;
};
WallpaperValues WallpaperValuesFor(int32_t style, int32_t origin_x, int32_t origin_y);

// The style the command uses: stretched (2) when pictures are stretched
// (the Stretch setting 1), centred (1) otherwise.
int32_t WallpaperStyleFor(int32_t stretch_setting);

// Writes picture item `index` of the payload into `target` as a Windows
// bitmap: written out as "SSWIMG" + its extension in `temp`, then copied
// unchanged when that extension is ".bmp" in any letter case, otherwise
// decoded at its own size and written as a 24-bit BMP; the extracted file
// is deleted. An existing `target` is replaced only by a complete file.
// Throws ExtractError, DecodeError or std::filesystem::filesystem_error.
void WriteWallpaperFile(const std::filesystem::path& program, const Payload& payload, size_t index,
                        const TempFolder& temp, const std::filesystem::path& target);

// What the desktop is told: the five values written (Wallpaper = `file`
// first) and the new wallpaper applied for the user and announced.
class DesktopWallpaper {
 public:
  virtual ~DesktopWallpaper() = default;
  virtual void SetWallpaper(const std::filesystem::path& file, const WallpaperValues& values) = 0;
};

}  // namespace lf
