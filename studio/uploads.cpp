/*
 * Takes a dropped file's bytes into the project folder in three steps: the Upload constructor
 * cleans the offered name with CleanFileName and refuses anything the player cannot use, Write
 * streams the bytes into a randomly named .part file under .lumaframer up to a byte limit, and
 * Finish picks a free name with FreeName and renames the part into place. Until Finish succeeds,
 * the destructor deletes the part file.
 */
#include "studio/uploads.h"

#include <mutex>

#include "author/file_kinds.h"
#include "payload/path_text.h"
#include "studio/project.h"
#include "studio/random_bytes.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// Names are chosen and taken under one lock, so two uploads of the same
// name get two files.
std::mutex& NamesMutex() {
  static std::mutex mutex;
  return mutex;
}

bool UsableAsMedia(const fs::path& p) {
  using author::Use;
  // A name passes if any one of the six uses accepts it.
  for (const Use use : {Use::kPicture, Use::kVideo, Use::kMusic, Use::kMask, Use::kPreview, Use::kBackground})
    if (author::AcceptedExtension(p, use)) return true;
  return false;
}

// Only ASCII letters change, which is enough to match the device names below.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::string CleanFileName(std::string_view name) {
  // Either slash counts as a separator, so "C:\a\b.jpg" and "a/b.jpg" both keep only "b.jpg".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) continue;
    out += c;
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  while (!out.empty() && (out.front() == ' ' || out.front() == '.')) out.erase(out.begin());
  // After trailing and then leading dots and spaces go (" .b.jpg. " becomes "b.jpg"), the stem up
  // to the first dot is compared, so "nul.tar.gz" is refused as NUL.
  const std::string stem = Upper(out.substr(0, out.find('.')));
  static const char* kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                   "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                   "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  for (const char* d : kDevices)
    if (stem == d) return {};
  // The limit counts bytes after cleaning; a longer name is refused, not shortened.
  if (out.size() > 200) return {};
  return out;
}

std::string FreeName(const fs::path& folder, const std::string& name) {
  const fs::path p = PathFromText(name);
  const std::string stem = PathText(p.stem()), ext = PathText(p.extension());
  std::string candidate = name;
  std::error_code ec;
  // A dangling symbolic link counts as taken too. Each candidate is built from the original stem:
  // "a.jpg" goes to "a (2).jpg", then "a (3).jpg", never "a (2) (2).jpg".
  for (int n = 2; fs::exists(folder / PathFromText(candidate), ec) || fs::is_symlink(folder / PathFromText(candidate), ec);
       ++n)
    candidate = stem + " (" + std::to_string(n) + ")" + ext;
  return candidate;
}

Upload::Upload(const fs::path& folder, std::string_view name, uint64_t most) : folder_(folder), most_(most) {
  name_ = CleanFileName(name);
  if (name_.empty()) throw StudioError(400, std::string(name) + ": not a name a file can take");
  if (!UsableAsMedia(PathFromText(name_)))
    throw StudioError(415, name_ + ": not a picture, clip or track the screen saver can use");
  const fs::path work = folder_ / ".lumaframer";
  std::error_code ec;
  fs::create_directories(work, ec);
  // Eight random bytes each give one hex digit from their low four bits, so concurrent uploads
  // write separate parts.
  uint8_t salt[8];
  FillRandom(salt);
  std::string tag;
  for (const uint8_t b : salt) tag += "0123456789abcdef"[b & 15];
  part_ = work / ("upload-" + tag + ".part");
  out_.open(part_, std::ios::binary | std::ios::trunc);
  if (!out_) throw StudioError(500, PathText(work) + ": cannot write there");
}

Upload::~Upload() {
  if (finished_) return;
  out_.close();
  std::error_code ec;
  fs::remove(part_, ec);
}

bool Upload::Write(const char* data, size_t size) {
  if (over_limit_ || failed_) return false;
  // Compared as the remainder, since written_ never exceeds most_, so this cannot overflow: with
  // most_ 100 and 90 written, a 20-byte chunk exceeds the 10 left and none of it is written.
  if (size > most_ - written_) {
    over_limit_ = true;
    return false;
  }
  out_.write(data, static_cast<std::streamsize>(size));
  written_ += size;
  failed_ = !out_;
  return !failed_;
}

std::string Upload::Finish() {
  out_.close();
  if (failed_ || !out_) throw StudioError(500, name_ + ": cannot be written (is the disk full?)");
  // The lock covers both choosing and renaming, so two uploads finishing at once cannot take the
  // same name.
  std::lock_guard lock(NamesMutex());
  const std::string name = FreeName(folder_, name_);
  std::error_code ec;
  fs::rename(part_, folder_ / PathFromText(name), ec);
  // finished_ stays false on a failed rename, so the destructor still deletes the part.
  if (ec) throw StudioError(500, name + ": cannot be written: " + ec.message());
  finished_ = true;
  return name;
}

}  // namespace lf::studio
