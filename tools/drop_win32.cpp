#include <windows.h>

#include "tools/cli.h"
#include "tools/drop.h"

namespace lf::tools {

bool ConsoleOfItsOwn() {
  // Explorer starts a console program with a new console; a shell shares its
  // own, so the list holds the shell as well.
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1;
}

int RunDrop(const std::filesystem::path& source) {
  // The console opened for this start would stand empty behind the message.
  FreeConsole();
  const DropOutcome outcome = PackDropped(source, SelfExecutable());
  const std::wstring text = PathArg(outcome.text).wstring();
  MessageBoxW(nullptr, text.c_str(), L"Lumaframer",
              MB_OK | MB_SETFOREGROUND | (outcome.ok ? MB_ICONINFORMATION : MB_ICONERROR));
  return outcome.ok ? kExitOk : kExitFailure;
}

}  // namespace lf::tools
