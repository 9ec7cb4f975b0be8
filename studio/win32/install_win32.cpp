/*
 * Carries out an install on Windows. DefaultInstallPlaces picks a folder under the user's local
 * application data and the Control Panel\Desktop key. InstallPlan describes the steps beforehand.
 * RegisterSaver sets SCRNSAVE.EXE and ScreenSaveActive under HKEY_CURRENT_USER for an already
 * built saver and returns what it changed, what the values were and how to undo it. Wide and Utf8
 * keep paths and messages UTF-8 outside this file.
 */
#include <windows.h>

#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "payload/path_text.h"
#include "studio/install.h"
#include "studio/project.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";

std::wstring Wide(const std::string& utf8) { return PathFromText(utf8).wstring(); }
std::string Utf8(const std::wstring& wide) { return PathText(fs::path(wide)); }

// A REG_SZ value, or nothing when it is not there.
std::optional<std::wstring> ReadText(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  // The first query only learns the type and the size in bytes; values over 64 KiB are refused
  // rather than read.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > 64 * 1024) return std::nullopt;
  // One extra zeroed wide character past the data gives a terminator even when the stored value
  // has none; REG_EXPAND_SZ text comes back unexpanded.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(buffer.data());
}

void WriteText(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and counts the terminating zero.
  const LONG r = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (r != ERROR_SUCCESS) throw StudioError(500, "The registry value " + Utf8(name) + " cannot be set (error " + std::to_string(r) + ").");
}

std::string Was(const std::optional<std::wstring>& before) {
  return before ? "it was \"" + Utf8(*before) + "\"" : "it was not set";
}

// The 8.3 form of a path, as the Display settings store SCRNSAVE.EXE (the
// system starts it as a command line); the long form where there is none.
std::wstring ShortPath(const fs::path& file) {
  // A first call with no buffer returns the length needed, terminator included; a zero from either
  // call falls back to the long form.
  const DWORD n = GetShortPathNameW(file.c_str(), nullptr, 0);
  if (n == 0) return file.wstring();
  std::vector<wchar_t> buffer(n + 1, L'\0');
  if (GetShortPathNameW(file.c_str(), buffer.data(), n + 1) == 0) return file.wstring();
  return std::wstring(buffer.data());
}

}  // namespace

InstallPlaces DefaultInstallPlaces() {
  PWSTR local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) || local == nullptr)
    throw StudioError(500, "The system names no local application data folder to install to.");
  InstallPlaces places;
  places.folder = fs::path(local) / L"Lumaframer" / L"Screen Savers";
  CoTaskMemFree(local);
  places.registry_key = Utf8(kDesktopKey);
  return places;
}

// The two steps match the first two change lines RegisterSaver reports.
std::vector<std::string> InstallPlan(const InstallPlaces& places, const std::string& saver_name) {
  const std::string where = "HKEY_CURRENT_USER\\" + places.registry_key;
  return {"Build the screen saver as \"" + PathText(places.folder / PathFromText(saver_name)) + "\".",
          "Make it your screen saver: SCRNSAVE.EXE and ScreenSaveActive under " + where +
              ", as the screen saver settings do."};
}

InstallReport RegisterSaver(const fs::path& saver, const std::string&, const InstallPlaces& places) {
  InstallReport report;
  report.saver = saver;
  HKEY key = nullptr;
  const std::wstring key_name = Wide(places.registry_key);
  // The key is created when absent; only query and set rights are asked for.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_name.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    throw StudioError(500, "HKEY_CURRENT_USER\\" + places.registry_key + " cannot be opened.");
  // The old values are read before anything is written, for the rollback and the report.
  const auto old_saver = ReadText(key, L"SCRNSAVE.EXE");
  const auto old_active = ReadText(key, L"ScreenSaveActive");
  const std::wstring path = ShortPath(saver);
  try {
    WriteText(key, L"SCRNSAVE.EXE", path);
    WriteText(key, L"ScreenSaveActive", L"1");
  } catch (...) {
    // Nothing half changed: the old values go back.
    if (old_saver) RegSetValueExW(key, L"SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_saver->c_str()),
                                  static_cast<DWORD>((old_saver->size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    throw;
  }
  RegCloseKey(key);
  // The running system hears of it as from the Display settings.
  if (key_name == kDesktopKey) SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
  const std::string where = "HKEY_CURRENT_USER\\" + places.registry_key;
  report.changes.push_back("Built the screen saver as \"" + PathText(saver) + "\".");
  report.changes.push_back("Set SCRNSAVE.EXE under " + where + " to \"" + Utf8(path) + "\" (" + Was(old_saver) + ").");
  report.changes.push_back("Set ScreenSaveActive under " + where + " to \"1\" (" + Was(old_active) + ").");
  // The undo lines are advice for the user; nothing here restores the values.
  report.undo.push_back(old_saver ? "Choose the screen saver you had in the screen saver settings (SCRNSAVE.EXE was \"" +
                                        Utf8(*old_saver) + "\"), or None."
                                  : "Choose (None) in the screen saver settings.");
  report.undo.push_back("Delete \"" + PathText(saver) + "\".");
  return report;
}

}  // namespace lf::studio
