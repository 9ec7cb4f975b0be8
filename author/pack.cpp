/*
 * Packs a screen saver: checks the player program and every content file, settles the output name
 * and what the output already holds, then writes the payload through WritePayload, converting each
 * item as it is stored. All checks run before anything is written, so a bad file stops the pack
 * with the output left as it was. Each problem is a PackError whose message begins with the name
 * of the file or setting at fault. PayloadText converts typed text to the payload's code page
 * within a byte limit, and LargePayloadWarning reports through the listener when the written
 * payload is large and no maximum size was chosen.
 */
#include "author/pack.h"

#include <fstream>

#include "author/ansi.h"
#include "author/file_kinds.h"
#include "payload/byte_source.h"
#include "payload/extract.h"
#include "payload/path_text.h"
#include "payload/reader.h"
#include "slideshow/compose_item.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

// Appended to the output's name, hence the leading colon.
constexpr const char* kNotASaver =
    ": already exists and is not a screen saver; it is left as it is: move or rename it, or choose another name";

// Checks one file for `use`, stored under extension `stored_ext` where
// given, else under its own.
void CheckFile(const fs::path& file, Use use, const std::string& stored_ext = {}) {
  const std::string name = PathText(file);
  std::string why;
  // A given stored extension is used as it is; otherwise AcceptedExtension picks one or says why
  // not in `why`.
  const auto ext = stored_ext.empty() ? AcceptedExtension(file, use, &why) : std::optional<std::string>(stored_ext);
  if (!ext) throw PackError(name + ": " + why);
  // Checked even for a given extension, so a record whose extension the player does not use for
  // this kind is refused.
  if (!AcceptsExtension(*ext, use))
    throw PackError(name + ": stored as " + *ext + ", which the player does not use for a " + std::string(UseName(use)));
  std::error_code ec;
  // The error_code forms report a missing or unreadable path through their result rather than by
  // throwing.
  if (!fs::is_regular_file(file, ec)) throw PackError(name + ": no such file");
  const auto size = fs::file_size(file, ec);
  if (ec) throw PackError(name + ": cannot read its size");
  // The size is shown in whole MiB, rounded down: 1,610,612,736 bytes reads as 1536 MiB.
  if (size > static_cast<uintmax_t>(kMaxUncompressedSize))
    throw PackError(name + ": too large (" + std::to_string(size / (1024 * 1024)) +
                    " MiB); one item may hold at most 1 GiB, and a screen saver stays below 2 GiB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PackError(name + ": cannot open the file");
  // Only the bytes actually read are passed on, so a file shorter than 64 bytes is judged on its
  // real content and an empty one on an empty span.
  uint8_t head[64] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  if (!ContentFitsExtension(*ext, {head, got}))
    throw PackError(name + ": the content is not what its extension " + *ext + " says");
}

// The name in messages: the label, else the file's path, else e.g. "item 3".
std::string LabelOrIndex(const ItemData& d, size_t i) {
  if (!d.label.empty()) return d.label;
  if (!d.file.empty()) return PathText(d.file);
  return "item " + std::to_string(i);
}

// An item without a file name is not checked here.
void CheckData(const ItemData& d, Use use) {
  if (!d.file.empty()) CheckFile(d.file, use);
}

// What `output` holds before a pack: nothing, or a screen saver, whose
// title (UTF-8) is given, empty where its payload is too damaged to read.
// Anything else there is someone's file: refused.
std::optional<std::string> ExistingSaverTitle(const fs::path& output) {
  std::error_code ec;
  const auto status = fs::status(output, ec);
  if (!fs::exists(status)) return std::nullopt;
  // A folder is refused rather than replaced.
  if (fs::is_directory(status)) throw PackError(PathText(output) + ": is a folder");
  try {
    FileSource source(output);
    // Without a trailer the file is not a screen saver, so the pack stops and leaves it untouched.
    if (!ReadTrailer(source)) throw PackError(PathText(output) + kNotASaver);
    try {
      // Only the header and strings are read; a damaged payload gives an empty title instead of a
      // refusal, since the trailer already marked the file as a saver.
      return AnsiToUtf8(ReadPayload(source, ReadScope::kHeaderAndStrings).extra[ExtraString::kTitle]);
    } catch (const PayloadError&) {
      return std::string();
    }
  } catch (const SourceError&) {
    throw PackError(PathText(output) + ": already exists and cannot be read; it is left as it is");
  }
}

}  // namespace

// Sizes count code-page bytes, one per character; with max_bytes 100, a 120-character text gives
// "…: 120 characters, more than the 100 it can hold".
std::string PayloadText(const std::string& utf8, size_t max_bytes, const std::string& what) {
  std::string bad;
  const auto ansi = Utf8ToAnsi(utf8, &bad);
  if (!ansi) throw PackError(what + ": contains " + bad);
  if (ansi->size() > max_bytes)
    throw PackError(what + ": " + std::to_string(ansi->size()) + " characters, more than the " +
                    std::to_string(max_bytes) + " it can hold");
  return *ansi;
}

void CheckContentFiles(const PayloadSpec& contents) {
  for (const auto& m : contents.images) {
    if (m.data.file.empty()) continue;
    // Pictures and videos are checked under the extension they are stored with.
    CheckFile(m.data.file, IsVideoExtension(m.record.ext) ? Use::kVideo : Use::kPicture, m.record.ext);
  }
  for (const auto& m : contents.masks) CheckData(m.data, Use::kMask);
  for (const auto& m : contents.music) CheckData(m.data, Use::kMusic);
  if (contents.preview) CheckData(*contents.preview, Use::kPreview);
  if (contents.banner) CheckData(*contents.banner, Use::kBanner);
  if (contents.background && !contents.background->file.empty())
    CheckFile(contents.background->file, Use::kBackground, contents.header.background_ext);
  for (size_t i = 0; i < contents.images.size(); ++i) {
    const int32_t mask = contents.images[i].record.mask_index;
    // A negative index means no mask; with two masks, index 2 gives "…: mask 2 is out of range
    // (there are 2 masks)".
    if (mask >= 0 && static_cast<size_t>(mask) >= contents.masks.size())
      throw PackError(LabelOrIndex(contents.images[i].data, i) + ": mask " + std::to_string(mask) +
                      " is out of range (there " + (contents.masks.size() == 1 ? "is 1 mask" : "are " +
                      std::to_string(contents.masks.size()) + " masks") + ")");
  }
  // Each byte of the effect string is one effect number; a zero byte is refused as well.
  for (char c : contents.extra[ExtraString::kEffect]) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 1 || code > 116) throw PackError("effects: " + std::to_string(code) + " is not an effect number (1 to 116)");
  }
  // Refused when none is on, since nothing would then end the screen saver.
  if (!contents.header.exit_mouse_move && !contents.header.exit_mouse_button && !contents.header.exit_keyboard)
    throw PackError("settings: at least one of exit_mouse_move, exit_mouse_button and exit_keyboard must be on");
}

std::optional<std::string> LargePayloadWarning(uint64_t payload_bytes, const StoreOptions& store) {
  // No warning when a maximum size was chosen, since the pictures are then already bounded.
  if (payload_bytes <= kLargePayloadBytes || store.max_size) return std::nullopt;
  return "the payload holds " + std::to_string(payload_bytes / (1024 * 1024)) +
         " MiB, more than 1 GiB; --max-size 3840x2160 stores the pictures no larger than a 4K screen";
}

PackResult PackSaver(const PayloadSpec& contents, const fs::path& player, fs::path output, const PackListener& listener,
                     const StoreOptions& store) {
  std::error_code ec;
  // The player is checked before any content, so its absence is reported first.
  if (!fs::is_regular_file(player, ec)) throw PackError(PathText(player) + ": no such player program file");
  CheckContentFiles(contents);
  // The extension is settled first so the file examined is the one that will be written.
  output = WithScrExtension(std::move(output));
  const std::optional<std::string> existing = ExistingSaverTitle(output);
  // A copy, so deflate levels are set without changing the caller's spec.
  PayloadSpec stored = contents;
  SetDeflateLevels(stored);
  PackResult result;
  result.layout = WritePayload(player, output, stored, listener.progress,
                               [&](const ItemData& data, std::string& ext) -> std::optional<ItemData> {
                                 // StoredItem may convert the item and change `ext` through the
                                 // reference; the deflate level follows the extension it is
                                 // finally stored under.
                                 std::optional<ItemData> ready = StoredItem(data, ext, store);
                                 if (ready) ready->deflate_level = DeflateLevelOf(ext);
                                 return ready;
                               });
  result.output = output;
  // Reported only when the previous saver's title differs; a damaged one's empty title differs
  // from any non-empty new title.
  if (existing && *existing != AnsiToUtf8(contents.extra[ExtraString::kTitle])) result.replaced_title = existing;
  if (auto warning =
          LargePayloadWarning(static_cast<uint64_t>(result.layout.file_length - result.layout.payload_start), store))
    if (listener.warning) listener.warning(*warning);
  return result;
}

}  // namespace lf::author
