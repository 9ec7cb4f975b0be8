// Feeds arbitrary bytes to the WebP reading of packing (libwebp's decoder
// and demuxer, an animation's first frame, the colour profile).

#include <cstddef>
#include <cstdint>

#include "author/modern_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller limits than packing's keep each run fast; the checks are the same.
  lf::DecodeLimits limits;
  limits.max_pixels = int64_t{4} << 20;
  try {
    lf::author::DecodeModernPicture({data, size}, ".webp", limits);
  } catch (const lf::DecodeError&) {
  }
  return 0;
}
