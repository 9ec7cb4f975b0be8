/*
 * Provides the POSIX side of launching: a private temporary folder, a file created with owner-only
 * permissions, and starting xdg-open without waiting for it.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "studio/launch.h"

extern char** environ;

namespace lf::studio {

namespace fs = std::filesystem;

fs::path MakePrivateFolder() {
  // The user's runtime folder is private already; /tmp is shared, but
  // mkdtemp makes the folder 0700.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // Falls back to the system temporary folder when XDG_RUNTIME_DIR is unset, empty or not a
  // folder.
  const fs::path base = runtime != nullptr && *runtime != '\0' && fs::is_directory(runtime, ec)
                            ? fs::path(runtime)
                            : fs::temp_directory_path(ec);
  // mkdtemp replaces the six X's in place in the string's buffer, so afterwards the pattern holds
  // the new folder's path.
  std::string pattern = (base / "lumaframer-studio-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a folder in " + base.string() + ": " + std::strerror(errno));
  return pattern;
}

void WritePrivateFile(const fs::path& file, const std::string& text) {
  // O_EXCL fails if the name already exists, so only a newly created file is written. O_CLOEXEC
  // keeps the descriptor out of programs started later.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  size_t done = 0;
  // A write may store fewer bytes than asked, so the loop continues from where it stopped. It
  // retries after EINTR and treats a zero return as a failure.
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void OpenInBrowser(const fs::path& file) {
  // xdg-open may last as long as the browser it starts: it is reaped on a
  // thread of its own, so the studio goes on meanwhile.
  std::string path = file.string();
  // The program name and the path go as separate arguments with no shell, so spaces in the path
  // need no quoting.
  std::vector<char*> argv{const_cast<char*>("xdg-open"), path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard input and outputs go to /dev/null, so its messages do not mix with the
  // studio's.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error(std::string("cannot start xdg-open: ") + std::strerror(rc));
  // The detached thread only waits for the child so that it does not stay a zombie; its exit
  // status is ignored.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace lf::studio
