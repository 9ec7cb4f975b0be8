/*
 * Reads and rewrites tags of a TIFF structure through raw offsets into the caller's bytes.
 * ReadTiffHeader gives the byte order and IFD0's offset that each lookup starts from.
 * FindTiffTagAt walks a directory's 12-byte entries and reports where a tag's values lie, either
 * in the entry or at the offset it holds. TiffNumber and SetTiffNumber then read or overwrite one
 * SHORT or LONG there. For a JPEG, FindExifBlock finds the TIFF structure inside the first APP1
 * segment marked Exif, and the orientation lookup shifts its offset to count from the file's start
 * so it can be written in place.
 */
#include "author/orientation_tag.h"

#include <cstring>
#include <iterator>

#include "author/jpeg_markers.h"

namespace lf::author {

namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint16_t kOrientationTag = 274;
constexpr uint16_t kTypeShort = 3, kTypeLong = 4;
// Bytes per value of each TIFF type (0: a type not known).
constexpr uint8_t kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
constexpr size_t kExifPrefix = 4 + 6;  // the segment's marker and length, then "Exif\0\0"

// Byte order follows the header's MM or II mark; bytes 01 12 read as 0x0112 big-endian and 0x1201
// little-endian.
uint16_t Read16(const uint8_t* p, bool big_endian) {
  return big_endian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Read32(const uint8_t* p, bool big_endian) {
  return big_endian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                    : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Writes the low `bytes` bytes of `value`; 6 in two bytes becomes 00 06 big-endian, 06 00
// otherwise.
void Write(uint8_t* p, uint32_t value, size_t bytes, bool big_endian) {
  for (size_t i = 0; i < bytes; ++i)
    p[big_endian ? bytes - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

// The directory's entry count, when its entries lie within the structure.
std::optional<size_t> EntryCount(std::span<const uint8_t> tiff, uint32_t ifd, bool big_endian) {
  // A directory cannot start inside the 8-byte header and needs two bytes for its count; callers
  // have already read the header, so the size is at least 8 and the subtraction cannot wrap.
  if (ifd < 8 || ifd > tiff.size() - 2) return std::nullopt;
  const size_t count = Read16(tiff.data() + ifd, big_endian);
  // Each entry is 12 bytes; at most 65535 entries, so the product cannot overflow.
  if (count * 12 > tiff.size() - ifd - 2) return std::nullopt;
  return count;
}

}  // namespace

std::optional<TiffHeader> ReadTiffHeader(std::span<const uint8_t> tiff) {
  // Order mark, the number 42 and IFD0's four-byte offset make eight bytes.
  if (tiff.size() < 8) return std::nullopt;
  bool big_endian;
  if (tiff[0] == 'M' && tiff[1] == 'M') big_endian = true;
  else if (tiff[0] == 'I' && tiff[1] == 'I') big_endian = false;
  else return std::nullopt;
  // Any other number, BigTIFF's included, is refused.
  if (Read16(tiff.data() + 2, big_endian) != 42) return std::nullopt;
  return TiffHeader{Read32(tiff.data() + 4, big_endian), big_endian};
}

std::optional<TiffTag> FindTiffTagAt(std::span<const uint8_t> tiff, uint32_t ifd, uint16_t tag) {
  const auto header = ReadTiffHeader(tiff);
  if (!header) return std::nullopt;
  const bool big_endian = header->big_endian;
  // Entries are bounded one by one below, so a directory cut short still yields a tag found before
  // its end.
  if (ifd < 8 || ifd > tiff.size() - 2) return std::nullopt;
  const uint8_t* base = tiff.data();
  const size_t count = Read16(base + ifd, big_endian);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (entry + 12 > tiff.size()) return std::nullopt;
    if (Read16(base + entry, big_endian) != tag) continue;
    // Entry layout: tag at +0, type at +2, count at +4, value or offset at +8; the value field
    // itself is the first guess at the values' place.
    TiffTag found{Read16(base + entry + 2, big_endian), Read32(base + entry + 4, big_endian), entry + 8, 0, big_endian};
    const uint16_t type = found.type;
    if (type >= std::size(kTypeSizes) || kTypeSizes[type] == 0) return std::nullopt;
    const uint64_t size = uint64_t{kTypeSizes[type]} * found.count;
    // Up to four bytes sit in the entry; larger values, e.g. three SHORTs (6 bytes), sit at the
    // offset the field holds.
    if (size > 4) found.offset = Read32(base + entry + 8, big_endian);
    // Size is checked before subtracting, so neither a huge count nor an offset near the end can
    // wrap; values outside make the tag absent.
    if (size > tiff.size() || found.offset > tiff.size() - size) return std::nullopt;
    found.size = static_cast<size_t>(size);
    return found;
  }
  return std::nullopt;
}

std::optional<TiffTag> FindTiffTag(std::span<const uint8_t> tiff, uint16_t tag) {
  const auto header = ReadTiffHeader(tiff);
  if (!header) return std::nullopt;
  return FindTiffTagAt(tiff, header->first_ifd, tag);
}

// The link follows the last entry: three entries at offset 8 put it at 8 + 2 + 36 = 46.
std::optional<size_t> NextIfdLink(std::span<const uint8_t> tiff, uint32_t ifd) {
  const auto header = ReadTiffHeader(tiff);
  if (!header) return std::nullopt;
  const auto count = EntryCount(tiff, ifd, header->big_endian);
  if (!count) return std::nullopt;
  const size_t link = ifd + 2 + 12 * *count;
  // The link needs four bytes within the structure.
  if (link > tiff.size() - 4) return std::nullopt;
  return link;
}

std::optional<uint32_t> TiffNumber(std::span<const uint8_t> tiff, const TiffTag& tag) {
  // A single SHORT or LONG is at most four bytes, so it lies in the entry at tag.offset.
  if (tag.count != 1 || (tag.type != kTypeShort && tag.type != kTypeLong)) return std::nullopt;
  return tag.type == kTypeShort ? Read16(tiff.data() + tag.offset, tag.big_endian)
                                : Read32(tiff.data() + tag.offset, tag.big_endian);
}

bool SetTiffNumber(std::span<uint8_t> tiff, const TiffTag& tag, uint32_t value) {
  // Same type and count rule as reading; a SHORT takes at most 0xFFFF. Writing tag.size bytes
  // keeps the field's width and byte order.
  if (!TiffNumber(tiff, tag) || (tag.type == kTypeShort && value > 0xFFFF)) return false;
  Write(tiff.data() + tag.offset, value, tag.size, tag.big_endian);
  return true;
}

std::optional<OrientationTag> FindTiffOrientation(std::span<const uint8_t> tiff) {
  const auto tag = FindTiffTag(tiff, kOrientationTag);
  // An orientation stored as anything other than one SHORT counts as none.
  if (!tag || tag->type != kTypeShort || tag->count != 1) return std::nullopt;
  return OrientationTag{tag->offset, tag->big_endian, Read16(tiff.data() + tag->offset, tag->big_endian)};
}

std::optional<ExifBlock> FindExifBlock(std::span<const uint8_t> jpeg) {
  // APP1 can carry other data; only a segment whose body starts with "Exif" and two zero bytes is
  // taken.
  for (const JpegSegment& s : JpegHeaderSegments(jpeg))
    if (s.marker == kApp1 && s.size >= kExifPrefix && std::memcmp(&jpeg[s.start + 4], "Exif\0\0", 6) == 0)
      return ExifBlock{s.start + kExifPrefix, s.size - kExifPrefix};  // only the first EXIF block counts
  return std::nullopt;
}

std::optional<OrientationTag> FindExifOrientation(std::span<const uint8_t> jpeg) {
  const auto exif = FindExifBlock(jpeg);
  if (!exif) return std::nullopt;
  // Offsets found in the sub-span count from the TIFF structure: a value at 42 in a block starting
  // at 12 lies at 54 in the file.
  auto tag = FindTiffOrientation(jpeg.subspan(exif->offset, exif->size));
  if (tag) tag->offset += exif->offset;
  return tag;
}

bool SetExifOrientation(std::vector<uint8_t>& jpeg, int value) {
  const auto tag = FindExifOrientation(jpeg);
  if (!tag) return false;
  // Written in the block's own byte order at the file offset already shifted by
  // FindExifOrientation.
  Write(&jpeg[tag->offset], static_cast<uint16_t>(value), 2, tag->big_endian);
  return true;
}

}  // namespace lf::author
