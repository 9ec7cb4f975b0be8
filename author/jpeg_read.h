#pragma once
// JPEG files read through libjpeg by the player's own rules: warnings are
// ignored except running out of data, a progressive stream may have no more
// scans and take no more working memory than the limits allow. Gives a
// file's header facts, and its pixels at one of libjpeg's DCT scales, which
// also reads pictures larger than a bitmap may be. Errors are DecodeError
// "JPEG: ...".

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "author/reduce.h"
#include "codec/picture.h"

namespace lf::author {

struct JpegInfo {
  int width = 0;
  int height = 0;
  // The chroma subsampling as TJSAMP_*: the file's own, or for a sampling
  // TurboJPEG has no name for (3 x 1, mixed), the nearest one that keeps at
  // least the file's colour detail.
  int subsampling = 0;
  int colorspace = -1;  // TJCS_*, or -1 for one the player does not decode
  // The embedded colour profile, when asked for and stored whole.
  std::optional<std::vector<uint8_t>> icc;
};
JpegInfo ReadJpegInfo(std::span<const uint8_t> jpeg, bool with_profile = false);

// Whether a w x h picture fits `limits` (and a bitmap).
bool WithinLimits(int64_t width, int64_t height, const DecodeLimits& limits = {});

// The DCT scale (1, 2, 4 or 8: decoded at 1/denominator) for a w x h JPEG
// that is to be reduced to `target`: the largest reduction still at least
// `target` on both sides; where that picture would not fit `limits`, the
// smallest one that does.
int DecodeScaleFor(int64_t width, int64_t height, BoxSize target, const DecodeLimits& limits = {});

struct JpegDecode {
  int scale_denominator = 1;  // 1, 2, 4 or 8
  // CMYK and YCCK pictures: with `cmyk`, their four inks per pixel (stored
  // inverted, as Adobe writes them), else converted to BGRA as the player does.
  bool cmyk = false;
  DecodeLimits limits;  // the decoded picture must fit them
};
Bitmap32 DecodeJpegPixels(std::span<const uint8_t> jpeg, const JpegDecode& how);

}  // namespace lf::author
