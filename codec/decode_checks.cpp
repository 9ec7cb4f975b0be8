/*
 * Turns decoding failures into DecodeError exceptions, and refuses a picture size that is empty or
 * larger than the stricter of the caller's limits and the fixed Bitmap32 ceilings.
 */
#include <algorithm>
#include <string>

#include "codec/decoders.h"

namespace lf::codec {

void Fail(const char* format, const std::string& reason) {
  throw DecodeError(std::string(format) + ": " + reason);
}

void CheckPictureSize(const char* format, int64_t width, int64_t height,
                      const DecodeLimits& limits) {
  if (width <= 0 || height <= 0) {
    Fail(format, "picture without pixels (" + std::to_string(width) + " x " +
                     std::to_string(height) + ")");
  }
  // The smaller of the caller's limit and the fixed ceiling wins, so a max_side above
  // kMaxBitmapSide is cut down to kMaxBitmapSide.
  const int64_t side = std::min<int64_t>(limits.max_side, kMaxBitmapSide);
  const int64_t pixels = std::min<int64_t>(limits.max_pixels, kMaxBitmapPixels);
  // Both sides are checked before they are multiplied, so the product fits.
  if (width > side || height > side || width * height > pixels) {
    Fail(format, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is too large");
  }
}

}  // namespace lf::codec
