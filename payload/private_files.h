#pragma once
// Files and folders the program makes for itself in places others may write
// to as well (the temporary folder, the configuration folder): created new,
// never through a link someone put there first, and for the user alone; a
// lock between processes of the user; and the identity of a process, so that
// what a dead one left behind can be told from what a live one uses.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace lf {

// A file created for writing that did not exist before, not even as a link
// (which is never followed), readable and writable by the user only.
class NewFile {
 public:
  // Throws std::system_error when `path` exists or cannot be created.
  explicit NewFile(const std::filesystem::path& path);
  // Closes the file, which stays.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Throws std::system_error when the bytes cannot all be written.
  void Write(const void* data, size_t size);
  // Throws std::system_error when the file cannot be closed cleanly.
  void Close();

 private:
  intptr_t handle_;
  bool open_ = true;
};

// Makes folder `path` for the user alone, with those rights from the start.
// False when something of that name exists already; throws
// std::system_error for other failures.
bool MakePrivateFolder(const std::filesystem::path& path);

// Whether `path` is a folder (not a link to one) that belongs to this user.
bool IsOwnFolder(const std::filesystem::path& path);

// An exclusive lock, held while the object lives, on `path` (created when
// missing, never through a link) between the user's processes. Throws
// std::system_error when the lock file cannot be opened or locked.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  intptr_t handle_;
};

// A process: its id with its start time, since ids are used again.
struct ProcessIdentity {
  uint64_t pid = 0;
  uint64_t start = 0;
  friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

ProcessIdentity CurrentProcess();
// False only when that process has surely ended (none of that id, or one
// started at another time); true when in doubt.
bool ProcessAlive(const ProcessIdentity& process);

}  // namespace lf
