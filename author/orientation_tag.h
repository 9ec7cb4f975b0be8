#pragma once
// Tags of a TIFF structure (a TIFF file, or the body of a JPEG's EXIF
// block): finding them, above all the orientation (274), and rewriting
// numbers in place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lf::author {

// Where the first directory (IFD0) keeps the orientation, a SHORT, and what
// it says (in principle 1 to 8; other values are reported as stored).
struct OrientationTag {
  size_t offset;  // of the value's two bytes
  bool big_endian;
  int value;
};

// One tag of a directory: its type, its count of values and where the
// values' bytes are (in the entry itself when they fit its four bytes).
struct TiffTag {
  uint16_t type;
  uint32_t count;
  size_t offset;  // of the values, from the structure's start
  size_t size;    // of the values, in bytes
  bool big_endian;
};

// The first directory's offset and byte order; nothing for a structure
// that is not TIFF (or is BigTIFF).
struct TiffHeader {
  uint32_t first_ifd;
  bool big_endian;
};
std::optional<TiffHeader> ReadTiffHeader(std::span<const uint8_t> tiff);

// `tag` in the directory at `ifd`; nothing for an absent tag, a type of
// unknown size, values beyond the structure or a damaged directory.
std::optional<TiffTag> FindTiffTagAt(std::span<const uint8_t> tiff, uint32_t ifd, uint16_t tag);
// In the first directory.
std::optional<TiffTag> FindTiffTag(std::span<const uint8_t> tiff, uint16_t tag);

// Where the directory at `ifd` keeps the offset of the next one (4 bytes).
std::optional<size_t> NextIfdLink(std::span<const uint8_t> tiff, uint32_t ifd);

// The value of a tag holding one SHORT or LONG; nothing for other tags.
std::optional<uint32_t> TiffNumber(std::span<const uint8_t> tiff, const TiffTag& tag);
// Rewrites such a tag's value in place; false when it is no such tag or the
// value does not fit its type.
bool SetTiffNumber(std::span<uint8_t> tiff, const TiffTag& tag, uint32_t value);

// In a TIFF structure; offsets count from its start.
std::optional<OrientationTag> FindTiffOrientation(std::span<const uint8_t> tiff);

// Where the first EXIF block of a JPEG file has its TIFF structure: offset
// and size; nothing for a file without one.
struct ExifBlock {
  size_t offset;
  size_t size;
};
std::optional<ExifBlock> FindExifBlock(std::span<const uint8_t> jpeg);

// In the first EXIF block of a JPEG file; offsets count from the file's start.
std::optional<OrientationTag> FindExifOrientation(std::span<const uint8_t> jpeg);

// Rewrites a JPEG's EXIF orientation in place to `value`; false when it has none.
bool SetExifOrientation(std::vector<uint8_t>& jpeg, int value);

}  // namespace lf::author
