#pragma once
// Finding the orientation tag (274) in a TIFF file or in a JPEG's EXIF
// block, which has the same structure, and rewriting it in a JPEG.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lf::tools {

// Where the first directory (IFD0) keeps the orientation, a SHORT, and what
// it says (in principle 1 to 8; other values are reported as stored).
struct OrientationTag {
  size_t offset;  // of the value's two bytes
  bool big_endian;
  int value;
};

// In a TIFF structure (a TIFF file, or the body of an EXIF block); offsets
// count from its start. Nothing for BigTIFF or a damaged structure.
std::optional<OrientationTag> FindTiffOrientation(std::span<const uint8_t> tiff);

// In the first EXIF block of a JPEG file; offsets count from the file's start.
std::optional<OrientationTag> FindExifOrientation(std::span<const uint8_t> jpeg);

// Rewrites a JPEG's EXIF orientation in place to `value`; false when it has none.
bool SetExifOrientation(std::vector<uint8_t>& jpeg, int value);

}  // namespace lf::tools
