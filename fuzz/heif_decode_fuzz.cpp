// Feeds arbitrary bytes to the HEIC and AVIF reading of packing (libheif
// with its HEVC and AV1 decoders, the colour profile or code points). The
// first byte picks the extension.

#include <cstddef>
#include <cstdint>

#include "author/modern_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Smaller limits than packing's keep each run fast; the checks are the same.
  lf::DecodeLimits limits;
  limits.max_pixels = int64_t{4} << 20;
  limits.max_side = 4096;
  try {
    lf::author::DecodeModernPicture({data + 1, size - 1}, data[0] & 1 ? ".avif" : ".heic", limits);
  } catch (const lf::DecodeError&) {
  }
  return 0;
}
