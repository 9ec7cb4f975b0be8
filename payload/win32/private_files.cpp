/*
 * Windows implementations of the private file helpers. They create a file whose name must not
 * exist yet and write to it, create a folder that must be new, test that a path is a plain
 * directory, and hold an exclusive lock over a whole file. Processes are identified by id plus
 * creation time, so a reused id is not taken for the process that had it before. Failures become
 * std::system_error carrying the GetLastError code and the path.
 */
#include <windows.h>

#include <string>
#include <system_error>

#include "payload/private_files.h"

namespace lf {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what + " " + path.string());
}

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Packs the creation FILETIME into one 64-bit count. It returns 0 when the times can't be read,
// and ProcessAlive treats 0 as "unknown".
uint64_t CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

}  // namespace

// CREATE_NEW fails on any name that exists, a link included.
NewFile::NewFile(const std::filesystem::path& path)
    : handle_(reinterpret_cast<intptr_t>(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr))) {
  if (AsHandle(handle_) == INVALID_HANDLE_VALUE) Fail("cannot create", path);
}

NewFile::~NewFile() {
  // Close clears open_, so the handle is closed exactly once whichever way the object ends.
  if (open_) CloseHandle(AsHandle(handle_));
}

void NewFile::Write(const void* data, size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    // WriteFile takes a DWORD count, so at most 1 GiB goes per call; 3.5 GiB is written as 1, 1, 1
    // and 0.5 GiB. A write of zero bytes is treated as failure so the loop can't spin.
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), at, piece, &written, nullptr) || written == 0) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "write");
    }
    at += written;
    size -= written;
  }
}

void NewFile::Close() {
  // A second Close does nothing. open_ is cleared before CloseHandle, so the destructor won't
  // close the handle again even when this call throws.
  if (!open_) return;
  open_ = false;
  if (!CloseHandle(AsHandle(handle_))) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "close");
  }
}

// The user's own folders (the temporary one under the profile) pass their
// rights on to what is made in them.
bool MakePrivateFolder(const std::filesystem::path& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  // An existing name returns false so the caller can try another name; any other error throws.
  if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
  Fail("cannot create", path);
}

bool IsOwnFolder(const std::filesystem::path& path) {
  // The path must exist and be a directory that is not a reparse point, which rules out junctions
  // and symbolic links.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// OPEN_ALWAYS creates the lock file when it is missing. Read and write sharing lets other
// processes open it and then wait in LockFileEx.
FileLock::FileLock(const std::filesystem::path& path)
    : handle_(reinterpret_cast<intptr_t>(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                                     nullptr))) {
  if (AsHandle(handle_) == INVALID_HANDLE_VALUE) Fail("cannot open the lock", path);
  OVERLAPPED whole{};
  // Locks the largest possible byte range from offset 0. Without LOCKFILE_FAIL_IMMEDIATELY the
  // call waits until the current holder lets go. On failure the handle is closed here, because a
  // constructor that throws never reaches the destructor.
  if (!LockFileEx(AsHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(AsHandle(handle_));
    throw std::system_error(static_cast<int>(error), std::system_category(), "cannot lock " + path.string());
  }
}

// Closing the handle lets go of its lock.
FileLock::~FileLock() { CloseHandle(AsHandle(handle_)); }

ProcessIdentity CurrentProcess() {
  return ProcessIdentity{GetCurrentProcessId(), CreationTime(GetCurrentProcess())};
}

bool ProcessAlive(const ProcessIdentity& process) {
  // An id wider than 32 bits can't be passed to OpenProcess, so it is reported as alive and its
  // folder stays in place.
  if (process.pid > MAXDWORD) return true;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process.pid));
  // No such process; any other refusal (another user's) may hide a live one.
  if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  const uint64_t start = CreationTime(h);
  CloseHandle(h);
  // A start of 0 means the creation time could not be read, so being running is enough. Otherwise
  // a running process with a different start is a reused id and counts as ended.
  return running && (start == 0 || start == process.start);
}

}  // namespace lf
