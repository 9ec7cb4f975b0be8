// The command's messages on Windows: a console shows every character of a
// message, and a file or pipe gets UTF-8.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "payload/path_text.h"
#include "support/test_files.h"

namespace lf::tools {
namespace {

namespace fs = std::filesystem;

// "Größe.jpg" in UTF-8.
const std::string kName = "Gr\xC3\xB6\xC3\x9F" "e.jpg";

// Runs the command in `folder` with `args` (UTF-8), its standard output and
// error going to `handle`; returns its exit code.
DWORD RunWithOutput(const fs::path& folder, const std::string& args, HANDLE handle) {
  std::wstring line = L"\"" + fs::path(LF_LUMAFRAMER_EXE).make_preferred().wstring() + L"\" " + PathFromText(args).wstring();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = handle;
  si.hStdError = handle;
  PROCESS_INFORMATION pi{};
  const std::wstring cwd = folder.wstring();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si, &pi)) {
    ADD_FAILURE() << "cannot start the command: " << GetLastError();
    return ~DWORD{0};
  }
  WaitForSingleObject(pi.hProcess, 60'000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

std::string Utf8(const std::wstring& text) { return PathText(fs::path(text)); }

TEST(ConsoleOutput, AMessageNamingAFileReadsCorrectlyOnAConsoleAndInAFile) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "player.exe", {'M', 'Z'});
  const std::string args = "pack --player player.exe " + kName;  // no such file: the message names it
  const std::string message = "lumaframer pack: " + kName + ": no such file";

  // A console of this process's own (Wine starts the tests without one), and
  // a screen buffer of it that the command writes to and this test reads.
  // Whatever console Wine gave the tests (none, or a stand-in for the Unix
  // terminal), a console of its own is one whose screen buffers can be made.
  FreeConsole();
  const bool allocated = AllocConsole() != 0;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
  EXPECT_EQ(RunWithOutput(dir.path(), args, screen), 1u);
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * 4;  // the first lines
  std::wstring shown(cells, L' ');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown.data(), cells, {0, 0}, &read));
  shown.resize(read);
  EXPECT_NE(Utf8(shown).find(message), std::string::npos) << Utf8(shown);
  CloseHandle(screen);
  if (allocated) FreeConsole();

  const fs::path log = dir / "log.txt";
  const HANDLE file = CreateFileW(log.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunWithOutput(dir.path(), args, file), 1u);
  CloseHandle(file);
  const auto bytes = test::ReadFileBytes(log);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(message), std::string::npos)
      << std::string(bytes.begin(), bytes.end());
}

}  // namespace
}  // namespace lf::tools
#endif
