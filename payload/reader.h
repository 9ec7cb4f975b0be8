#pragma once
// Reading a payload from the end of a program file.
//
// The file is data from a stranger: every count, size and position is
// checked in 64-bit arithmetic against the real file length before it is
// used, and anything that does not fit raises PayloadError. Item records are
// returned as stored; their bytes are checked when an item is extracted, so
// one damaged item does not spoil the others.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "payload/byte_source.h"
#include "payload/records.h"

namespace lf {

// The payload is missing or damaged.
class PayloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Absolute file positions of the sections, in file order.
struct PayloadLayout {
  int64_t file_length = 0;
  int64_t payload_start = 0;  // the item data section begins here
  int64_t preview = 0;
  int64_t banner = 0;
  int64_t image_table = 0;
  int64_t mask_table = 0;
  int64_t background = 0;
  int64_t music = 0;  // the music section; music item starts count from here
  int64_t extra_data = 0;
  int64_t extra_data_end = 0;
  int64_t header = 0;
  int64_t marker = 0;

  friend bool operator==(const PayloadLayout&, const PayloadLayout&) = default;
};

// Where one item's stored bytes lie in the file, widened to 64 bits.
struct ItemLocation {
  int64_t position = 0;
  int64_t stored_size = 0;
  int64_t uncompressed_size = 0;

  friend bool operator==(const ItemLocation&, const ItemLocation&) = default;
};

enum class ReadScope {
  kHeaderAndStrings,  // the configuration mode: no table is read
  kEverything,
};

struct Payload {
  PayloadLayout layout;
  PayloadHeader header;
  ExtraData extra;
  std::vector<MediaItem> images;
  std::vector<MaskItem> masks;
  std::vector<MediaItem> music;

  ItemLocation ImageLocation(size_t i) const;
  ItemLocation MaskLocation(size_t k) const;
  ItemLocation MusicLocation(size_t j) const;
  bool HasBackground() const { return header.background_size != 0; }
  ItemLocation BackgroundLocation() const;
  bool HasPreview() const { return header.preview_size > 0; }
  // Stored plain: uncompressed_size is 0.
  ItemLocation PreviewLocation() const;
  // The configuration panel's banner picture, stored plain.
  bool HasBanner() const { return header.banner_size > 0; }
  ItemLocation BannerLocation() const;
};

// Reads the header, the strings and, with kEverything, the three tables.
// Throws PayloadError for a missing or damaged payload and SourceError when
// the source itself cannot be read.
Payload ReadPayload(ByteSource& source, ReadScope scope = ReadScope::kEverything);
// The same for a file; a file that cannot be opened throws SourceError.
Payload ReadPayloadFile(const std::filesystem::path& file, ReadScope scope = ReadScope::kEverything);

// The header alone, for the preview mode: none when the file is shorter
// than the trailer or its last ten bytes are not the marker.
std::optional<PayloadHeader> ReadTrailer(ByteSource& source);
// Where a header read by ReadTrailer puts the preview picture in a file of
// `file_length` bytes (payload start plus ItemDataSize, PreviewSize bytes).
ItemLocation PreviewLocationOf(const PayloadHeader& header, int64_t file_length);

}  // namespace lf
