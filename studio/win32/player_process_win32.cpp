/*
 * Runs a built saver as a Windows process behind PlayerProcess: StartPlayer launches it with /s,
 * the screen saver's full-screen switch, and Win32Player owns its process and thread handles.
 */
#include <windows.h>

#include <string>

#include "payload/path_text.h"
#include "studio/player_process.h"
#include "studio/project.h"

namespace lf::studio {

namespace {

class Win32Player final : public PlayerProcess {
 public:
  explicit Win32Player(PROCESS_INFORMATION info) : info_(info) {}
  // A player still running is stopped and waited for before the handles Stop and Wait use are
  // closed.
  ~Win32Player() override {
    Stop();
    Wait();
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  int Wait() override {
    WaitForSingleObject(info_.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }
  void Stop() override {
    // A zero timeout only tests whether the process still runs; only then is it ended, with exit
    // code 1.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
  }

 private:
  PROCESS_INFORMATION info_;
};

}  // namespace

std::filesystem::path ThisProgram() {
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // The count returned excludes the terminator, so the resize drops the trailing zeros.
  buffer.resize(n);
  return buffer;
}

std::unique_ptr<PlayerProcess> StartPlayer(const std::filesystem::path& saver, const std::filesystem::path&) {
  // The quotes keep a saver path with spaces one argument.
  std::wstring line = L"\"" + saver.wstring() + L"\" /s";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(saver.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    throw StudioError(500, PathText(saver) + " cannot be started (error " + std::to_string(GetLastError()) + ").");
  return std::make_unique<Win32Player>(info);
}

}  // namespace lf::studio
