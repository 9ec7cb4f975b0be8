#pragma once
// `lumaframer pack`: turning a folder of pictures, a manifest or one picture
// into a screen saver. Front ends (the command, the studio) read a source,
// choose the output and call PackSaver; what happens on the way reaches them
// through a PackListener, never through a console.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "author/store_picture.h"
#include "payload/writer.h"

namespace lf::author {

// Input the player would not play: the message names the file or field and
// the reason.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Settings given on the command line; they apply to a folder and override a
// manifest's values.
struct PackOverrides {
  std::optional<std::string> title;  // UTF-8
  std::optional<std::filesystem::path> preview;
  std::optional<std::filesystem::path> background;
  std::vector<std::filesystem::path> music;
};

// A file of a folder that is not packed, and why ("not a picture or video
// clip").
struct SkippedFile {
  std::string name;  // UTF-8, the file's name within the folder
  std::string reason;
};

// What a source gives: the screen saver's contents, the files of a folder
// left out, and the name (UTF-8) that the default title and output come
// from: the folder's, or the file's without its extension.
struct PackSource {
  PayloadSpec spec;
  std::vector<SkippedFile> skipped;
  std::string name;
};

// Reads `source`: a folder (as read below), a manifest (.json), or one
// picture or clip, which makes a screen saver of one item. Throws PackError
// for a missing path ("no such folder", "no such file") and for anything
// else ("not a folder, a manifest (.json), a picture or a video clip").
PackSource ReadPackSource(const std::filesystem::path& source, const PackOverrides& overrides);

// Every picture and clip of `folder`, sorted by name (letter case ignored).
// A file is what its content says whatever its extension (a WebP named .jpg
// is a WebP); other files, and files whose content is no picture or clip,
// are skipped and named in `skipped`. Without a title the folder's name is
// used, spelt in the payload's code page (see name_title.h).
PayloadSpec SpecFromFolder(const std::filesystem::path& folder, const PackOverrides& overrides,
                           std::vector<SkippedFile>* skipped = nullptr);

// The screen saver a manifest describes; relative paths count from the
// manifest's folder, and every file must be what its extension says; without
// a title the manifest's name (without its extension) is used. Throws
// PackError with "file:line:column: field: reason".
PayloadSpec SpecFromManifest(const std::filesystem::path& manifest, const PackOverrides& overrides);
PayloadSpec SpecFromManifestText(std::string_view text, const std::filesystem::path& base_folder,
                                 const std::string& name, const PackOverrides& overrides);

// The name of `source` (UTF-8) that titles and outputs come from: the
// folder's name however its path is spelt ("holiday/", ".", ".."), or a
// manifest's or picture's name without its extension; empty for a drive's
// or the file system's root.
std::string SourceName(const std::filesystem::path& source);

// Checks every file of `contents` the way the player will use it: extension,
// size (at most 1 GiB an item) and the first bytes of its content, against
// the extension the item is stored under.
void CheckContentFiles(const PayloadSpec& contents);

// How far a pack has come, reported as each part starts: the player program
// first, then every item in the order written. Items are counted in `done`
// and `total`; `bytes_done` and `bytes_total` count the content as given (the
// files' sizes), which follows the time a pack takes more closely.
using PackProgress = WriteProgress;

// What a pack tells its caller while it works, on the calling thread. Either
// may be left empty.
struct PackListener {
  std::function<void(const PackProgress&)> progress;
  // Something the author should know; the screen saver is written all the same.
  std::function<void(const std::string&)> warning;
};

struct PackResult {
  std::filesystem::path output;
  PayloadLayout layout;
  // The title (UTF-8) of another screen saver that the output replaced: a
  // screen saver of the same title is the same one made again.
  std::optional<std::string> replaced_title;
};

// Checks the files of `contents`, then writes `player` followed by the
// payload to `output` (see WithScrExtension), making each picture ready (see
// store_picture.h) as it comes to be written, so that memory holds one at a
// time. An existing screen saver at `output` is replaced; any other file
// there is left alone and the pack refused. Throws PackError or
// PayloadWriteError; nothing is left behind then.
PackResult PackSaver(const PayloadSpec& contents, const std::filesystem::path& player, std::filesystem::path output,
                     const PackListener& listener = {}, const StoreOptions& store = {});

// A payload beyond this is more than screens need; packing it without a
// size limit earns a warning.
constexpr uint64_t kLargePayloadBytes = uint64_t{1} << 30;
std::optional<std::string> LargePayloadWarning(uint64_t payload_bytes, const StoreOptions& store);

// The output name for `source` when none is given: its name (SourceName)
// with .scr, in the current folder. Throws PackError for a root, which has
// no name.
std::filesystem::path DefaultOutputFor(const std::filesystem::path& source);

// The output for an `-o` given as `output`: a folder (a path ending in a
// separator, ".", "..") gets TITLE.scr inside it, `title` (UTF-8) made a
// file name, and must exist; any other name gets .scr (WithScrExtension).
std::filesystem::path OutputInto(const std::filesystem::path& output, const std::string& title);

// A screen saver's name ends in .scr: .scr is appended, and replaces only a
// .scr or .json extension (letter case ignored), so that "2023.07.14 Beach"
// becomes "2023.07.14 Beach.scr".
std::filesystem::path WithScrExtension(std::filesystem::path output);

// Converts author text (UTF-8) to the payload's single-byte text and checks
// its length; `what` names the field in errors.
std::string PayloadText(const std::string& utf8, size_t max_bytes, const std::string& what);

}  // namespace lf::author
