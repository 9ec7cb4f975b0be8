// Feeds arbitrary bytes to the JPEG reading of packing: the header read
// through libjpeg, decoding at a DCT scale, and turning upright (checked by
// the player's rules, then TurboJPEG's lossless turn or a decode and
// encode). The last byte picks the orientation and the scale.

#include <cstddef>
#include <cstdint>
#include <span>

#include "author/jpeg_read.h"
#include "author/jpeg_upright.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Smaller limits than the player's keep each run fast; the checks are the same.
  lf::DecodeLimits limits;
  limits.max_pixels = int64_t{4} << 20;
  limits.max_work_bytes = int64_t{64} << 20;
  const std::span<const uint8_t> jpeg(data, size - 1);
  const int orientation = 2 + data[size - 1] % 7;
  try {
    const lf::author::JpegInfo info = lf::author::ReadJpegInfo(jpeg, true);
    if (!lf::author::WithinLimits(info.width, info.height, limits)) return 0;
    lf::author::DecodeJpegPixels(jpeg, {1 << (data[size - 1] >> 3 & 3), (data[size - 1] & 0x40) != 0, limits});
    lf::author::TurnJpegUpright(jpeg, orientation, limits);
  } catch (const lf::DecodeError&) {
  }
  return 0;
}
