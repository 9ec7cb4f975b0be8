// Feeds arbitrary bytes to the JPEG marker walker, as the header of a file
// whose metadata is carried over to a picture encoded again; the last byte
// says whether the colour profile goes too.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "author/jpeg_markers.h"
#include "author/turbojpeg_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> encoded = [] {
    lf::Bitmap32 picture(8, 8);
    picture.Fill(0xFF808080u);
    return lf::author::EncodeJpeg(picture, 0, 90);
  }();
  const std::span<const uint8_t> jpeg(data, size);
  for (const lf::author::JpegSegment& s : lf::author::JpegHeaderSegments(jpeg))
    if (s.start + s.size > size || s.size < 4) __builtin_trap();
  const bool keep_profile = size > 0 && (data[size - 1] & 1);
  const std::vector<uint8_t> out = lf::author::WithMetadataOf(jpeg, encoded, keep_profile);
  if (out.size() < encoded.size()) __builtin_trap();
  return 0;
}
