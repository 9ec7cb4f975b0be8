// Feeds arbitrary bytes to the JPEG decoder: anything but a DecodeError is a bug.

#include <cstddef>
#include <cstdint>

#include "codec/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller limits than the player's keep each run fast; the checks are the same.
  lf::DecodeOptions options;
  options.limits.max_pixels = int64_t{4} << 20;
  options.limits.max_work_bytes = int64_t{64} << 20;
  // The last byte picks a size hint, so that reduced decoding is fuzzed too.
  if (size > 0) {
    static constexpr int32_t kTargets[] = {0, 1, 17, 64, 300};
    options.target_width = options.target_height = kTargets[data[size - 1] % 5];
  }
  try {
    lf::DecodePicture({data, size}, ".jpg", options);
  } catch (const lf::DecodeError&) {
  }
  return 0;
}
