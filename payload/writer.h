#pragma once
// Laying out a payload after a copy of a program file.
//
// Sections follow one another with no gaps in the order the reader expects;
// reserved and padding bytes are zero. Items are compressed on the way from
// their files, so memory does not grow with their size. The result is written
// under a temporary name beside the output and renamed into place when it is
// complete: a failed write leaves no half-made screen saver behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "payload/reader.h"
#include "payload/records.h"

namespace lf {

class PayloadWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// zlib's own default level (6).
inline constexpr int kDefaultDeflateLevel = -1;

// The content of one stored item or section.
struct ItemData {
  std::filesystem::path file;  // read from here when not empty...
  std::vector<uint8_t> bytes;  // ...otherwise these bytes
  // The bytes are already the stored form (a zlib stream of
  // `uncompressed_size` bytes, or a plain section) and are written unchanged.
  bool stored = false;
  int64_t uncompressed_size = 0;
  std::string label;  // names the item in errors; the file name when empty
  // How hard a compressed item is deflated: 0 (stored in deflate blocks) to
  // 9, or kDefaultDeflateLevel. Any level gives a stream the player reads.
  int deflate_level = kDefaultDeflateLevel;

  static ItemData FromFile(std::filesystem::path file);
  static ItemData FromBytes(std::vector<uint8_t> bytes, std::string label = {});
  static ItemData Stored(std::vector<uint8_t> bytes, int64_t uncompressed_size, std::string label = {});
};

struct PayloadSpec {
  struct Media {
    MediaItem record;  // start and sizes are filled in by the writer
    ItemData data;
  };
  struct Mask {
    MaskItem record;  // start and sizes are filled in by the writer
    ItemData data;
  };

  // Settings and the background extension; counts, sizes and positions are
  // filled in by the writer.
  PayloadHeader header;
  ExtraData extra;
  std::vector<Media> images;
  std::vector<Mask> masks;
  std::optional<ItemData> background;  // compressed; header.background_ext names it
  std::optional<ItemData> preview;     // stored plain
  std::optional<ItemData> banner;      // stored plain
  std::vector<Media> music;
};

struct WriteProgress {
  size_t done = 0;   // items and sections written so far
  size_t total = 0;  // all of them
  std::string label;  // the one being written
  // The content given, in bytes (files as they are, before any preparing):
  // what the items written so far hold, and what all of them hold.
  uint64_t bytes_done = 0;
  uint64_t bytes_total = 0;
};
using WriteProgressFn = std::function<void(const WriteProgress&)>;

// Makes an item picture or the background ready just before it is written,
// so that no more than one prepared item is held at a time: returns the
// content to write in its place, with `ext` changed where its kind changed,
// or none to write the item as it is.
using PrepareItemFn = std::function<std::optional<ItemData>(const ItemData& data, std::string& ext)>;

// Writes `program` followed by the payload of `spec` to `output` and returns
// the layout written. Throws PayloadWriteError naming the item for content
// that cannot be read or stored (a text too long for its field, an item above
// 1 GiB, a file that would reach 2 GiB); what `prepare` throws passes
// through. Either way nothing is left at `output`.
PayloadLayout WritePayload(const std::filesystem::path& program, const std::filesystem::path& output,
                           const PayloadSpec& spec, const WriteProgressFn& progress = {},
                           const PrepareItemFn& prepare = {});

}  // namespace lf
