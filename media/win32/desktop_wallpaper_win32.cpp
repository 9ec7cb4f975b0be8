/*
 * Writes the five wallpaper strings under the current user's desktop key, applies the file through
 * SystemParametersInfoW, and finds the per-user folder the file goes in. Every Windows failure
 * becomes a std::system_error that carries the system's code.
 */
#include "media/win32/desktop_wallpaper_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <system_error>

namespace lf::win32 {

namespace {

// Widens each byte to one wchar_t, which is right only for ASCII, such as the digit strings
// WallpaperValuesFor makes.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  // REG_SZ sizes are in bytes and count the terminating null: "10" takes (2 + 1) * 2 = 6 bytes.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  if (status != ERROR_SUCCESS) throw std::system_error(static_cast<int>(status), std::system_category(), "RegSetValueEx");
}

}  // namespace

void RegistryDesktopWallpaper::SetWallpaper(const std::filesystem::path& file, const WallpaperValues& values) {
  HKEY key = nullptr;
  // Creates the key when it is missing and opens it only with the right to set values.
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                                         nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) throw std::system_error(static_cast<int>(status), std::system_category(), "RegCreateKeyEx");
  try {
    SetString(key, L"Wallpaper", file.wstring());
    SetString(key, L"TileWallpaper", Wide(values.tile_wallpaper));
    SetString(key, L"WallpaperStyle", Wide(values.wallpaper_style));
    SetString(key, L"WallpaperOriginX", Wide(values.origin_x));
    SetString(key, L"WallpaperOriginY", Wide(values.origin_y));
  } catch (...) {
    RegCloseKey(key);
    throw;
  }
  RegCloseKey(key);
  // The path itself: without it the system reverts to its default
  // wallpaper instead of reading the value just written.
  std::wstring path = file.wstring();
  // SPIF_UPDATEINIFILE keeps the setting in the user's profile; SPIF_SENDWININICHANGE tells
  // top-level windows of the change.
  if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, path.data(), SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE)) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "SystemParametersInfo");
  }
}

std::filesystem::path WallpaperFolder() {
  PWSTR local = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
  if (FAILED(hr)) {
    // The returned buffer is freed even on failure; CoTaskMemFree does nothing with null.
    CoTaskMemFree(local);
    throw std::system_error(static_cast<int>(hr), std::system_category(), "SHGetKnownFolderPath");
  }
  std::filesystem::path folder = std::filesystem::path(local) / L"Lumaframer";
  CoTaskMemFree(local);
  // Does nothing when the folder already exists and throws filesystem_error when it cannot be
  // made.
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace lf::win32
