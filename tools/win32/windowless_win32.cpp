#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/cli.h"
#include "tools/studio_run.h"
#include "tools/windowless.h"

namespace lf::tools {

namespace {

bool Usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN; }

// The C streams of a program without a console point nowhere: they are
// opened anew on the console it attached to.
void ReopenOnConsole() {
  FILE* f = nullptr;
  if (!Usable(GetStdHandle(STD_OUTPUT_HANDLE))) freopen_s(&f, "CONOUT$", "w", stdout);
  if (!Usable(GetStdHandle(STD_ERROR_HANDLE))) freopen_s(&f, "CONOUT$", "w", stderr);
  if (!Usable(GetStdHandle(STD_INPUT_HANDLE))) freopen_s(&f, "CONIN$", "r", stdin);
}

std::filesystem::path PicturesFolder() {
  PWSTR path = nullptr;
  std::filesystem::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path))) out = path;
  CoTaskMemFree(path);
  if (out.empty()) {
    // Without a Pictures folder, the user's own folder.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) out = path;
    CoTaskMemFree(path);
  }
  return out;
}

}  // namespace

WindowlessStart StartOfWindowless(const Args& args) {
  // Output already goes somewhere (a pipe, a file): a program started it.
  if (Usable(GetStdHandle(STD_OUTPUT_HANDLE)) || Usable(GetStdHandle(STD_ERROR_HANDLE))) return WindowlessStart::kConsole;
  // Started from a shell: its console shows what is printed.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    ReopenOnConsole();
    return WindowlessStart::kConsole;
  }
  return args.empty() ? WindowlessStart::kStudio : WindowlessStart::kDrop;
}

int RunWindowlessStudio() {
  StudioStart start;
  const std::filesystem::path pictures = PicturesFolder();
  start.source = pictures.empty() ? std::filesystem::current_path() : pictures / "Lumaframer";
  std::error_code ec;
  std::filesystem::create_directories(start.source, ec);
  return RunStudioServer(start, [](const std::string& text, bool error) {
    if (!error) return;  // nobody reads a console here
    const std::wstring wide = PathArg(text).wstring();
    MessageBoxW(nullptr, wide.c_str(), L"Lumaframer studio", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  });
}

}  // namespace lf::tools
