/*
 * Reads the payload backwards from the end of the file. The trailer fills the last kTrailerSize
 * bytes, PayloadSize gives the payload start, Advance lays out the eight sections in order, then
 * the length-prefixed strings follow and, with kEverything, the three tables. Every position is
 * computed in int64_t and checked against [payload_start, header] before it is read. ReadPayload
 * wraps the work and turns a SourceError into PayloadError. The location accessors turn table
 * offsets into absolute positions: image and mask starts count from the payload start, music
 * starts from the music section.
 */
#include "payload/reader.h"

#include <string>

#include "base/trace.h"

namespace lf {

namespace {

// Gives every structural failure the same prefix and the PayloadError type.
[[noreturn]] void Damaged(const std::string& what) { throw PayloadError("damaged payload: " + what); }

// Adds a section's size to the running position; the section must be
// non-negative (unless `may_be_negative`) and end inside [start, limit].
int64_t Advance(int64_t at, int32_t size, const char* name, int64_t start, int64_t limit,
                bool may_be_negative = false) {
  // The sum is formed in 64 bits, so sizes near INT32_MAX cannot overflow. For example, at 1000
  // with size 500 and limit 1400 the next position is 1500, which is past the limit and throws.
  if (size < 0 && !may_be_negative) Damaged(std::string(name) + " is negative (" + std::to_string(size) + ")");
  const int64_t next = at + size;
  // With a negative size allowed, next can fall before start. For example, a PreviewSize of -10
  // right at the payload start gives start - 10 and throws.
  if (next < start || next > limit)
    Damaged(std::string(name) + " of " + std::to_string(size) + " bytes at " + std::to_string(at) +
            " leaves the payload");
  return next;
}

template <class Record, size_t Size, Record (*DecodeRecord)(std::span<const uint8_t, Size>)>
std::vector<Record> ReadTable(ByteSource& source, int64_t at, int32_t count, int32_t section_size,
                              const char* count_name) {
  if (count < 0) Damaged(std::string(count_name) + " is negative (" + std::to_string(count) + ")");
  // The count is checked against its own section's byte size, which Advance has already bounded,
  // so every record read stays inside the payload. For example, MaskCount 3 with MaskTableSize 40
  // needs 48 bytes and throws.
  if (int64_t{count} * static_cast<int64_t>(Size) > section_size)
    Damaged(std::string(count_name) + " of " + std::to_string(count) + " records does not fit its section of " +
            std::to_string(section_size) + " bytes");
  std::vector<Record> records;
  // reserve runs only after both checks, so the allocation is bounded by section_size / Size.
  records.reserve(static_cast<size_t>(count));
  std::array<uint8_t, Size> bytes;
  for (int32_t i = 0; i < count; ++i) {
    // One buffer is reused; each record is read, then decoded into its own struct.
    source.ReadAt(at + int64_t{i} * static_cast<int64_t>(Size), bytes);
    records.push_back(DecodeRecord(bytes));
  }
  return records;
}

}  // namespace

ItemLocation Payload::ImageLocation(size_t i) const {
  // at() throws std::out_of_range for a bad index. The stored start is not range-checked here.
  const MediaItem& m = images.at(i);
  return {layout.payload_start + m.start, m.stored_size, m.uncompressed_size};
}

ItemLocation Payload::MaskLocation(size_t k) const {
  const MaskItem& m = masks.at(k);
  return {layout.payload_start + m.start, m.stored_size, m.uncompressed_size};
}

ItemLocation Payload::MusicLocation(size_t j) const {
  const MediaItem& m = music.at(j);
  // Music starts count from the music section, not from the payload start.
  return {layout.music + m.start, m.stored_size, m.uncompressed_size};
}

ItemLocation Payload::BackgroundLocation() const {
  return {layout.background, header.background_size, header.background_uncompressed_size};
}

// A size of 0 or less means there is no preview. uncompressed_size 0 marks the item as stored
// plain.
ItemLocation Payload::PreviewLocation() const { return {layout.preview, header.preview_size, 0}; }

ItemLocation Payload::BannerLocation() const { return {layout.banner, header.banner_size, 0}; }

ItemLocation PreviewLocationOf(const PayloadHeader& header, int64_t file_length) {
  // Gives the same sum as ReadPayload's payload start plus ItemDataSize. For example, a length of
  // 10000, PayloadSize 3000 and ItemDataSize 2000 give position 9000.
  return {file_length - header.payload_size + header.item_data_size, header.preview_size, 0};
}

std::optional<PayloadHeader> ReadTrailer(ByteSource& source) {
  const int64_t length = source.size();
  if (length < kTrailerSize) return std::nullopt;
  std::array<uint8_t, kTrailerSize> trailer;
  source.ReadAt(length - kTrailerSize, trailer);
  // The marker fills the last kMarkerSize bytes, right after the header.
  const std::string_view marker(reinterpret_cast<const char*>(trailer.data() + kHeaderSize), kMarkerSize);
  if (marker != kPayloadMarker) return std::nullopt;
  return DecodeHeader(std::span<const uint8_t, kHeaderSize>(trailer.data(), kHeaderSize));
}

static Payload ReadPayloadUnguarded(ByteSource& source, ReadScope scope) {
  Payload p;
  PayloadLayout& at = p.layout;
  at.file_length = source.size();
  if (at.file_length < kTrailerSize)
    throw PayloadError("no payload: the file has only " + std::to_string(at.file_length) + " bytes");
  // Beyond this, 32-bit offsets could no longer reach every byte.
  if (at.file_length > kMaxFileLength) Damaged("the file is larger than 2 GiB");
  at.header = at.file_length - kTrailerSize;
  at.marker = at.header + kHeaderSize;

  std::array<uint8_t, kTrailerSize> trailer;
  source.ReadAt(at.header, trailer);
  // The header is decoded before the marker check so that the trace can show the data start. None
  // of its sizes are used for reading before the marker is confirmed.
  p.header = DecodeHeader(std::span<const uint8_t, kHeaderSize>(trailer.data(), kHeaderSize));
  const PayloadHeader& h = p.header;
  Trace("Data start at " + std::to_string(at.file_length - int64_t{h.payload_size}));
  Trace("Checking mark");
  const std::string_view marker(reinterpret_cast<const char*>(trailer.data() + kHeaderSize), kMarkerSize);
  if (marker != kPayloadMarker) throw PayloadError("no payload: the file does not end with the marker");

  // Sections 1 to 8 follow one another from the payload start and must all
  // end before the header.
  const int64_t limit = at.header;
  at.payload_start = at.file_length - int64_t{h.payload_size};
  // A PayloadSize below the trailer size would put the payload start after the header. A negative
  // start means a payload longer than the file; for example, a length of 1000 with PayloadSize
  // 1200 gives -200.
  if (h.payload_size < kTrailerSize || at.payload_start < 0)
    Damaged("PayloadSize " + std::to_string(h.payload_size) + " does not fit the file of " +
            std::to_string(at.file_length) + " bytes");
  const int64_t start = at.payload_start;
  at.preview = Advance(start, h.item_data_size, "ItemDataSize", start, limit);
  // A preview size of 0 or less only means that there is no preview picture.
  at.banner = Advance(at.preview, h.preview_size, "PreviewSize", start, limit, true);
  at.image_table = Advance(at.banner, h.banner_size, "BannerSize", start, limit);
  at.mask_table = Advance(at.image_table, h.image_table_size, "ImageTableSize", start, limit);
  at.background = Advance(at.mask_table, h.mask_table_size, "MaskTableSize", start, limit);
  at.music = Advance(at.background, h.background_size, "BackgroundSize", start, limit);
  at.extra_data = Advance(at.music, h.music_section_size, "MusicSectionSize", start, limit);

  int64_t pos = at.extra_data;
  // Each string is a little-endian 16-bit length, then that many bytes. Both checks compare
  // differences from the limit, so a position near the header cannot overflow. For example, pos =
  // limit - 5 with length 10 throws.
  for (auto& text : p.extra.strings) {
    if (limit - pos < 2) Damaged("the strings run into the header");
    std::array<uint8_t, 2> length_bytes;
    source.ReadAt(pos, length_bytes);
    const int64_t n = LoadU16(length_bytes.data());
    pos += 2;
    if (limit - pos < n) Damaged("the strings run into the header");
    text.resize(static_cast<size_t>(n));
    source.ReadAt(pos, {reinterpret_cast<uint8_t*>(text.data()), text.size()});
    pos += n;
  }
  // Bytes between here and the header are not read.
  at.extra_data_end = pos;
  Trace("ExtraData.Title=" + p.extra[ExtraString::kTitle]);
  Trace("Length(Effect)=" + std::to_string(p.extra[ExtraString::kEffect].size()));

  // The configuration mode stops here, so the three vectors stay empty.
  if (scope == ReadScope::kHeaderAndStrings) return p;
  p.images = ReadTable<MediaItem, kMediaItemSize, DecodeMediaItem>(source, at.image_table, h.image_count,
                                                                   h.image_table_size, "ImageCount");
  p.masks = ReadTable<MaskItem, kMaskItemSize, DecodeMaskItem>(source, at.mask_table, h.mask_count,
                                                               h.mask_table_size, "MaskCount");
  p.music = ReadTable<MediaItem, kMediaItemSize, DecodeMediaItem>(source, at.music, h.music_count,
                                                                  h.music_section_size, "MusicCount");
  return p;
}

Payload ReadPayload(ByteSource& source, ReadScope scope) {
  try {
    return ReadPayloadUnguarded(source, scope);
  } catch (const SourceError& e) {
    // Every read was checked against the length first, so a failed one
    // means the file changed or could not be read: the payload is unusable.
    throw PayloadError(std::string("damaged payload: ") + e.what());
  }
}

Payload ReadPayloadFile(const std::filesystem::path& file, ReadScope scope) {
  FileSource source(file);
  return ReadPayload(source, scope);
}

}  // namespace lf
