#pragma once
// The Windows program `lumaframer.exe` runs without a console of its own, so
// a double-click opens the studio with no console window at all, not even
// one that flashes. The console program is `lumaframer.com`, which shells
// pick first for `lumaframer`; started from a shell or with redirected
// output, `lumaframer.exe` works as that one does.

#include "tools/commands.h"

namespace lf::tools {

enum class WindowlessStart {
  kConsole,  // from a shell, or with its output going somewhere: the command as usual
  kStudio,   // no console, no arguments: a double-click
  kDrop,     // no console, with arguments: a folder or manifest dropped onto it
};

// How the program was started; attaches to the shell's console when there is
// one, so what it prints goes there.
WindowlessStart StartOfWindowless(const Args& args);

// The studio of the user's "Pictures\Lumaframer" folder, with the browser;
// a failure is shown in a message box. Returns the exit code.
int RunWindowlessStudio();

}  // namespace lf::tools
