#pragma once
// `lumaframer pack`: turning a folder of pictures or a manifest into a
// screen saver.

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

// Every picture and clip of `folder`, sorted by name (letter case ignored);
// other files are skipped and named in `skipped`. Without a title the
// folder's name is used.
PayloadSpec SpecFromFolder(const std::filesystem::path& folder, const PackOverrides& overrides,
                           std::vector<std::string>* skipped = nullptr);

// The screen saver a manifest describes; relative paths count from the
// manifest's folder; without a title the manifest's name (without its
// extension) is used. Throws PackError with "file:line:column: field: reason".
PayloadSpec SpecFromManifest(const std::filesystem::path& manifest, const PackOverrides& overrides);
PayloadSpec SpecFromManifestText(std::string_view text, const std::filesystem::path& base_folder,
                                 const std::string& name, const PackOverrides& overrides);

// Checks every file of `contents` the way the player will use it: extension,
// size (at most 1 GiB an item) and the first bytes of its content.
void CheckSpecFiles(const PayloadSpec& contents);

struct PackResult {
  std::filesystem::path output;
  PayloadLayout layout;
  std::vector<std::string> warnings;  // for the author: the screen saver was written
};

// Checks the files of `contents`, makes its pictures ready to store (see
// store_picture.h), then writes `player` followed by the payload to `output`
// (given the extension .scr). Throws PackError or PayloadWriteError.
PackResult PackSaver(const PayloadSpec& contents, const std::filesystem::path& player, std::filesystem::path output,
                     const WriteProgressFn& progress = {}, const StoreOptions& store = {});

// A payload beyond this is more than screens need; packing it without a
// size limit earns a warning.
constexpr uint64_t kLargePayloadBytes = uint64_t{1} << 30;
std::optional<std::string> LargePayloadWarning(uint64_t payload_bytes, const StoreOptions& store);

// The output name for `source` when none is given: its name with .scr, in
// the current folder.
std::filesystem::path DefaultOutputFor(const std::filesystem::path& source);

// A screen saver's output name always ends in .scr.
std::filesystem::path WithScrExtension(std::filesystem::path output);

// Converts author text (UTF-8) to the payload's single-byte text and checks
// its length; `what` names the field in errors.
std::string PayloadText(const std::string& utf8, size_t max_bytes, const std::string& what);

}  // namespace lf::author
