#pragma once
// A JPEG file's header segments, and carrying its metadata over to a
// re-encoded picture.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lf::author {

// One marker segment before the first scan: `start` is the offset of its
// 0xFF byte, `size` counts the marker, the length field and the data.
struct JpegSegment {
  uint8_t marker;
  size_t start;
  size_t size;
};

// The segments between SOI and the first SOS, in file order; empty for a file
// that does not start with SOI. Listing stops at the first malformed segment.
std::vector<JpegSegment> JpegHeaderSegments(std::span<const uint8_t> jpeg);

// `encoded` with the metadata segments of `original` (APP1 to APP13, APP15
// and comments: EXIF, ICC profiles, XMP...) after its own SOI and JFIF
// segments; without the ICC profile when the pixels were converted from it.
// `encoded` must come from an encoder (SOI, then its header).
std::vector<uint8_t> WithMetadataOf(std::span<const uint8_t> original, const std::vector<uint8_t>& encoded,
                                    bool keep_colour_profile = true);

}  // namespace lf::author
