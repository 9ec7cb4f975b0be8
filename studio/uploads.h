#pragma once
// Files dropped onto the page, streamed into the project's folder: the bytes
// go to a temporary file in `.lumaframer/` and are renamed to a free name
// only when complete, so a cancelled or refused upload leaves nothing.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lf::studio {

// The most one file may hold: the player takes no item over 1 GiB.
inline constexpr uint64_t kUploadMostBytes = uint64_t{1} << 30;

// A name the file may take in any folder of Windows or Linux: its last part
// only, without characters Windows refuses, trailing dots and spaces or a
// device name (CON, NUL...). Empty when nothing usable is left.
std::string CleanFileName(std::string_view name);

// `name` in `folder`, or "NAME (2).EXT", "NAME (3).EXT"... when taken.
std::string FreeName(const std::filesystem::path& folder, const std::string& name);

class Upload {
 public:
  // Throws StudioError: 400 for a name that cannot be used, 415 for a file
  // the player cannot use as an item, track, mask or picture.
  Upload(const std::filesystem::path& folder, std::string_view name, uint64_t most = kUploadMostBytes);
  ~Upload();  // removes the temporary file unless finished
  Upload(const Upload&) = delete;
  Upload& operator=(const Upload&) = delete;

  // False once the file goes beyond the limit or cannot be written.
  bool Write(const char* data, size_t size);
  bool over_limit() const { return over_limit_; }
  // Puts the file in place under a free name and returns that name
  // (relative to the folder). Throws StudioError(500) when it cannot.
  std::string Finish();

 private:
  std::filesystem::path folder_;
  std::string name_;
  std::filesystem::path part_;
  std::ofstream out_;
  uint64_t most_;
  uint64_t written_ = 0;
  bool over_limit_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace lf::studio
