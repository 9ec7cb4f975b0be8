#include "host/x11/open_link_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/links.h"

namespace lf {

bool OpenWebAddressPosix(std::string_view address) {
  if (!IsOpenableWebAddress(address)) return false;
  // Everything the children need is made before the fork: after it, only
  // calls that are safe in a child of a threaded process.
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The middle process ends at once, so the opener becomes init's child
    // and is reaped there.
    setsid();
    const pid_t opener = fork();
    if (opener == 0) {
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace lf
