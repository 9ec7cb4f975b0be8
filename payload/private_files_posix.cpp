/*
 * Gives the POSIX side of the private-file helpers. Files and folders are made with open and mkdir
 * flags and modes that refuse existing names and links and give rights to the owner alone from the
 * start. FileLock is an flock held on an open descriptor. ProcessIdentity pairs a pid with the
 * start time read from /proc, so ProcessAlive can tell a reused id from the process that once had
 * it.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "payload/private_files.h"

namespace lf {
namespace {

// Reads errno itself, so it must be called straight after the failing call, before anything else
// can change errno.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Field 22 of /proc/PID/stat: the start time in clock ticks after boot; 0
// when it cannot be read. With `zombie`, whether the process has ended and
// only waits to be reaped.
uint64_t StartTime(uint64_t pid, bool* zombie = nullptr) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  // The command's name, in parentheses, may hold spaces and parentheses.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // The fields after the closing parenthesis begin at field 3, the state. The loop then skips
  // fields 4 to 21, so the next read is field 22.
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  fields >> state;
  // 'Z' is a zombie and 'X' a dead process; both count as ended.
  if (zombie != nullptr) *zombie = state == "Z" || state == "X";
  std::string skip;
  for (int field = 4; field < 22; ++field) fields >> skip;
  uint64_t start = 0;
  fields >> start;
  // A short line or a field that is not a number yields 0, which callers take as unknown.
  return fields ? start : 0;
}

}  // namespace

// O_CREAT with O_EXCL fails when the name exists, O_NOFOLLOW refuses a link, mode 0600 applies
// from creation, and O_CLOEXEC keeps the descriptor out of child programs.
NewFile::NewFile(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) {
  if (handle_ < 0) Fail("cannot create", path);
}

// Errors from close are ignored here; Close reports them.
NewFile::~NewFile() {
  if (open_) ::close(static_cast<int>(handle_));
}

void NewFile::Write(const void* data, size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), at, size);
    // A write interrupted by a signal is retried. A short write advances the pointer and loops for
    // the rest.
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 is reported as EIO, so the loop cannot spin forever.
    if (n <= 0) throw std::system_error(n < 0 ? errno : EIO, std::generic_category(), "write");
    at += n;
    size -= static_cast<size_t>(n);
  }
}

void NewFile::Close() {
  if (!open_) return;
  // Cleared before close, so the destructor never closes this descriptor a second time.
  open_ = false;
  if (::close(static_cast<int>(handle_)) != 0) throw std::system_error(errno, std::generic_category(), "close");
}

bool MakePrivateFolder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  // False for anything of that name, folder or not. IsOwnFolder can then check what is there.
  if (errno == EEXIST) return false;
  Fail("cannot create", path);
}

bool IsOwnFolder(const std::filesystem::path& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a folder fails S_ISDIR. The owner is compared with
  // the effective uid.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// There is no O_EXCL, because the lock file is shared with the user's other processes. flock
// blocks until the current holder closes its descriptor.
FileLock::FileLock(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
  if (handle_ < 0) Fail("cannot open the lock", path);
  while (::flock(static_cast<int>(handle_), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // errno is saved first, because close may change it.
    const int error = errno;
    ::close(static_cast<int>(handle_));
    throw std::system_error(error, std::generic_category(), "cannot lock " + path.string());
  }
}

// Closing the descriptor releases the flock.
FileLock::~FileLock() { ::close(static_cast<int>(handle_)); }

ProcessIdentity CurrentProcess() {
  const auto pid = static_cast<uint64_t>(::getpid());
  return ProcessIdentity{pid, StartTime(pid)};
}

bool ProcessAlive(const ProcessIdentity& process) {
  // A pid of 0 or one beyond pid_t's range counts as alive, since it cannot be checked. Passing 0
  // to kill would address the whole process group.
  if (process.pid == 0 || process.pid > INT32_MAX) return true;
  bool zombie = false;
  const uint64_t start = StartTime(process.pid, &zombie);
  // Below, kill with signal 0 sends nothing. Success and EPERM, which means the process exists but
  // belongs to someone else, both count as alive; only ESRCH counts as ended.
  if (start != 0) return !zombie && start == process.start;
  // No process information to read: only the id can be asked about.
  return ::kill(static_cast<pid_t>(process.pid), 0) == 0 || errno != ESRCH;
}

}  // namespace lf
