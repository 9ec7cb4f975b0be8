// Feeds arbitrary bytes to the TIFF decoder: anything but a DecodeError is a bug.

#include <cstddef>
#include <cstdint>

#include "codec/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller limits than the player's keep each run fast; the checks are the same.
  lf::DecodeOptions options;
  options.limits.max_pixels = int64_t{4} << 20;
  options.limits.max_work_bytes = int64_t{64} << 20;
  try {
    lf::DecodePicture({data, size}, ".tif", options);
  } catch (const lf::DecodeError&) {
  }
  return 0;
}
