/*
 * Gives each run its own newly created folder under a parent directory and removes it, with
 * everything in it, when the TempFolder is destroyed. The folder name holds the owning process's
 * id and start time plus 64 random bits. Construction first sweeps the parent for run folders
 * whose names parse back to an owner that is no longer alive. It then tries fresh names until
 * MakePrivateFolder creates one that did not exist before. operator/ and ItemFile build paths
 * inside the folder.
 */
#include "payload/temp_folder.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "payload/extract.h"
#include "payload/private_files.h"

namespace lf {

namespace {

constexpr std::string_view kPrefix = "lumaframer-";

// Seeds from four random_device draws and both 32-bit halves of the steady clock count, so the
// result still varies between calls if the device repeats its output.
uint64_t RandomBits() {
  std::random_device device;
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seq{device(), device(), device(), device(), static_cast<uint32_t>(now),
                    static_cast<uint32_t>(now >> 32)};
  std::mt19937_64 mix(seq);
  return mix();
}

// "lumaframer-PID-START-RANDOM": the process that owns it, and a part
// nobody can guess.
std::string RunFolderName(const ProcessIdentity& owner) {
  // The longest name is 11 prefix characters, two 20-digit decimals, two dashes and 16 hex digits,
  // which is 69 characters plus the terminator. For example, pid 4120 and start 9 give the prefix,
  // then "4120-9-", then 16 hex digits.
  char name[80];
  std::snprintf(name, sizeof name, "%.*s%llu-%llu-%016llx", static_cast<int>(kPrefix.size()), kPrefix.data(),
                static_cast<unsigned long long>(owner.pid), static_cast<unsigned long long>(owner.start),
                static_cast<unsigned long long>(RandomBits()));
  return name;
}

// The owner named by a run folder's name; nothing for other names (those of
// other programs, or of earlier versions, which said no owner).
std::optional<ProcessIdentity> OwnerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  ProcessIdentity owner;
  // Reads pid and then start, in that order. Each must be a nonempty decimal followed by '-' with
  // more text after it, so "…12-34-" plus 16 hex digits yields pid 12 and start 34.
  uint64_t* fields[2] = {&owner.pid, &owner.start};
  for (uint64_t* field : fields) {
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), *field);
    if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-') {
      return std::nullopt;
    }
    name.remove_prefix(static_cast<size_t>(end - name.data()) + 1);
  }
  // The tail must be exactly the 16 lowercase hex digits that RunFolderName writes; uppercase
  // digits or any other length means the name is not one of ours.
  if (name.size() != 16 || name.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
  return owner;
}

}  // namespace

size_t RemoveStaleRunFolders(const std::filesystem::path& parent) {
  size_t removed = 0;
  std::error_code ec;
  // If the parent can't be opened or iteration fails, the sweep ends quietly and returns the count
  // so far.
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& folder = it->path();
    const std::optional<ProcessIdentity> owner = OwnerOf(folder.filename().string());
    // Folders whose owner still runs, or may run, are kept, as is any entry that IsOwnFolder
    // rejects.
    if (!owner || ProcessAlive(*owner) || !IsOwnFolder(folder)) continue;
    std::error_code ignored;
    // A folder is counted only if remove_all deleted something and reported no error; partial
    // failures are left for a later sweep.
    if (std::filesystem::remove_all(folder, ignored) > 0 && !ignored) ++removed;
  }
  return removed;
}

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& parent) {
  RemoveStaleRunFolders(parent);
  const ProcessIdentity self = CurrentProcess();
  // Each attempt draws new random bits, so a repeated name means that name already exists.
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto candidate = parent / RunFolderName(self);
    // False when the name exists already: never share one.
    if (MakePrivateFolder(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a private temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Errors are swallowed because a destructor must not throw; anything left behind has this
  // process's name and is swept by a later run.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::operator/(std::string_view name) const {
  // Builds the component from a u8string, so the bytes of `name` are read as UTF-8 rather than in
  // the narrow code page.
  return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::filesystem::path TempFolder::ItemFile(std::string_view stem, std::string_view ext) const {
  return *this / ItemFileName(stem, ext);
}

}  // namespace lf
