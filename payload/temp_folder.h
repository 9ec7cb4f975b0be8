#pragma once
// The run's private folder for extracted items.
//
// Each run creates a fresh folder, for the user alone, with an unpredictable
// name inside the user's temporary folder and removes it with everything in
// it when the run ends, so two screen savers running at once never touch
// each other's files. The fixed item names ("SSIMG" + extension and the
// others) are used inside it. The name also says which process owns the
// folder, so that the folders of runs that could not clean up (killed, or
// the machine switched off) are removed by the next run.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lf {

// Removes the run folders in `parent` that belong to this user and to
// processes that have ended; returns how many.
size_t RemoveStaleRunFolders(const std::filesystem::path& parent);

class TempFolder {
 public:
  // Inside the user's temporary folder (GetTempPathW on Windows).
  TempFolder();
  // Inside `parent`, after the stale run folders there are removed; throws
  // std::system_error or std::runtime_error when no folder can be made
  // there.
  explicit TempFolder(const std::filesystem::path& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const;
  // The folder's file `stem` + `ext`; throws ExtractError for an extension
  // that may not be part of a file name (IsSafeItemExtension).
  std::filesystem::path ItemFile(std::string_view stem, std::string_view ext) const;

 private:
  std::filesystem::path path_;
};

}  // namespace lf
