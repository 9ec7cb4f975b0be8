/*
 * Lists the marker segments of a JPEG header, then builds a new file from an encoder's output and
 * an original's metadata. WithMetadataOf lists both files with JpegHeaderSegments. It copies the
 * encoder's SOI and leading APP0 segments, then the original's metadata segments in file order,
 * then the rest of the encoded file.
 */
#include "author/jpeg_markers.h"

#include "author/icc_profile.h"

namespace lf::author {

namespace {

constexpr uint8_t kSoi = 0xD8, kSos = 0xDA, kApp0 = 0xE0, kApp1 = 0xE1, kApp14 = 0xEE, kApp15 = 0xEF, kCom = 0xFE;

bool IsMetadata(uint8_t marker) {
  // APP0 (JFIF) and APP14 (Adobe) are left out: they describe the encoded stream, so the encoder's
  // own ones stay in place.
  return (marker >= kApp1 && marker <= kApp15 && marker != kApp14) || marker == kCom;
}

}  // namespace

std::vector<JpegSegment> JpegHeaderSegments(std::span<const uint8_t> jpeg) {
  std::vector<JpegSegment> segments;
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != kSoi) return segments;
  size_t at = 2;
  // Four bytes are needed for the marker and the length field. A byte other than 0xFF where a
  // marker should be ends the listing.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == kSos) break;
    // The big-endian length counts its own two bytes but not the marker. The bytes 00 10 give 16,
    // so the segment spans 18 bytes.
    const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    segments.push_back({marker, at, 2 + length});
    at += 2 + length;
  }
  return segments;
}

std::vector<uint8_t> WithMetadataOf(std::span<const uint8_t> original, const std::vector<uint8_t>& encoded,
                                    bool keep_colour_profile) {
  // With no APP0 segment at the start of the encoded file, the metadata goes right after SOI, at
  // offset 2.
  size_t insert_at = 2;
  for (const JpegSegment& s : JpegHeaderSegments(encoded)) {
    if (s.marker != kApp0) break;
    insert_at = s.start + s.size;
  }
  std::vector<uint8_t> out(encoded.begin(), encoded.begin() + static_cast<ptrdiff_t>(insert_at));
  for (const JpegSegment& s : JpegHeaderSegments(original))
    if (IsMetadata(s.marker) && (keep_colour_profile || !IsIccChunk(original.subspan(s.start, s.size))))
      out.insert(out.end(), original.begin() + static_cast<ptrdiff_t>(s.start),
                 original.begin() + static_cast<ptrdiff_t>(s.start + s.size));
  out.insert(out.end(), encoded.begin() + static_cast<ptrdiff_t>(insert_at), encoded.end());
  return out;
}

}  // namespace lf::author
