// The desktop's side of the wallpaper command, in the test's throwaway Wine
// prefix.

#include "media/win32/desktop_wallpaper_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "media/bmp_file.h"
#include "support/test_files.h"

namespace lf::win32 {
namespace {

std::wstring DesktopValue(const wchar_t* name) {
  wchar_t value[1024] = {};
  // RegGetValueW takes the buffer's size in bytes, not characters, so this is 2048 for the 1024
  // wide characters.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    // A missing or non-string value comes back as "(none)", so it shows in the failed expectation
    // instead of ending the test.
    return L"(none)";
  }
  return value;
}

TEST(RegistryDesktopWallpaper, WritesTheFiveValuesAndAppliesTheFile) {
  const std::filesystem::path folder = WallpaperFolder();
  EXPECT_EQ(folder.filename(), L"Lumaframer");
  const std::filesystem::path file = folder / kWallpaperFileName;
  Bitmap32 picture(8, 6);
  picture.Fill(0xFF2080C0);
  const std::vector<uint8_t> bmp = EncodeBmp24(picture);
  test::WriteFileBytes(file, bmp);

  RegistryDesktopWallpaper desktop;
  desktop.SetWallpaper(file, WallpaperValuesFor(2, 0, 0));
  EXPECT_EQ(DesktopValue(L"Wallpaper"), file.wstring());
  EXPECT_EQ(DesktopValue(L"TileWallpaper"), L"0");
  EXPECT_EQ(DesktopValue(L"WallpaperStyle"), L"2");
  EXPECT_EQ(DesktopValue(L"WallpaperOriginX"), L"0");
  EXPECT_EQ(DesktopValue(L"WallpaperOriginY"), L"0");
  wchar_t applied[MAX_PATH] = {};
  // Reading the wallpaper back from the system checks that SetWallpaper applied the file, not only
  // that it wrote the registry.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, applied, 0));
  EXPECT_EQ(std::wstring(applied), file.wstring());

  // The first argument is not written through as is: 1 gives a WallpaperStyle of "0", while 2 gave
  // "2".
  desktop.SetWallpaper(file, WallpaperValuesFor(1, 0, 0));
  EXPECT_EQ(DesktopValue(L"WallpaperStyle"), L"0");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace lf::win32
