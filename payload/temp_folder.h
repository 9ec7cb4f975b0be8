#pragma once
// The run's private folder for extracted items.
//
// Each run creates a fresh folder with an unpredictable name inside the
// user's temporary folder and removes it with everything in it when the run
// ends, so two screen savers running at once never touch each other's files.
// The fixed item names ("SSIMG" + extension and the others) are used inside it.

#include <filesystem>
#include <string>
#include <string_view>

namespace lf {

class TempFolder {
 public:
  // Inside the user's temporary folder (GetTempPathW on Windows).
  TempFolder();
  // Inside `parent`; throws std::filesystem::filesystem_error or
  // std::runtime_error when no folder can be made there.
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
