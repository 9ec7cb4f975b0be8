// The player's program entry: the application titled "Screen Saver", its
// main window shaped by the command line's mode, and the message loop.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialog/win32/config_dialog.h"
#include "host/mode.h"
#include "host/win32/application.h"
#include "host/win32/full_screen_run.h"
#include "host/win32/preview_window.h"

namespace {

std::filesystem::path ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The main window of the command line's mode.
std::unique_ptr<lf::win32::SaverForm> MainWindowFor(lf::win32::Application& app, const std::vector<std::string>& args) {
  switch (lf::ModeForLetter(lf::ModeLetter(args))) {
    case lf::SaverMode::kSaver: return std::make_unique<lf::win32::FullScreenRun>(app, args, ProgramFile());
    case lf::SaverMode::kPreview: return std::make_unique<lf::win32::PreviewWindow>(app, args, ProgramFile());
    case lf::SaverMode::kConfiguration:
    case lf::SaverMode::kPasswordChange: break;
  }
  return std::make_unique<lf::win32::ConfigDialog>(app, args, ProgramFile());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The shell opens web links through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  int code = 0;
  {
    lf::win32::Application app("Screen Saver");
    const std::vector<std::string> args(__argv + 1, __argv + __argc);
    std::unique_ptr<lf::win32::SaverForm> main;
    try {
      main = MainWindowFor(app, args);
      main->Build();
    } catch (...) {
      // A window that could not be built is not reported; start-up goes on.
    }
    // Without a main window nothing could ever end the loop.
    if (main && main->hwnd() != nullptr) code = app.Run([&main] { main->ShowMain(); });
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
