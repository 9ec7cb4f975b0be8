#pragma once
// Finding the orientation tag (274) in a TIFF file or in a JPEG's EXIF
// block, which has the same structure, and rewriting it in a JPEG.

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

// One tag of a TIFF structure's first directory: its type, its count of
// values and where the values' bytes are (in the entry itself when they fit
// its four bytes).
struct TiffTag {
  uint16_t type;
  uint32_t count;
  size_t offset;  // of the values, from the structure's start
  size_t size;    // of the values, in bytes
  bool big_endian;
};

// In a TIFF structure (a TIFF file, or the body of an EXIF block); nothing
// for an absent tag, a type of unknown size, values beyond the structure,
// BigTIFF or a damaged structure.
std::optional<TiffTag> FindTiffTag(std::span<const uint8_t> tiff, uint16_t tag);

// In a TIFF structure; offsets count from its start.
std::optional<OrientationTag> FindTiffOrientation(std::span<const uint8_t> tiff);

// In the first EXIF block of a JPEG file; offsets count from the file's start.
std::optional<OrientationTag> FindExifOrientation(std::span<const uint8_t> jpeg);

// Rewrites a JPEG's EXIF orientation in place to `value`; false when it has none.
bool SetExifOrientation(std::vector<uint8_t>& jpeg, int value);

}  // namespace lf::author
