#include "author/jpeg_upright.h"

#include <turbojpeg.h>

#include <string>

#include "author/jpeg_markers.h"
#include "author/jpeg_metadata.h"
#include "author/jpeg_read.h"
#include "author/orientation.h"
#include "author/turbojpeg_io.h"
#include "codec/decoders.h"

namespace lf::author {

namespace {

using codec::CheckPictureSize;
using codec::Fail;

constexpr const char* kFormat = "JPEG";
constexpr int kQuality = 95;

// TurboJPEG's lossless operation for each orientation, indexed by it.
constexpr int kTransforms[] = {TJXOP_NONE,      TJXOP_NONE,  TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                               TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

// The lossless turn, or nothing where TurboJPEG cannot make one: partial
// blocks at an edge, a sampling it has no name for. Its warnings (stray
// bytes before a marker, damaged data it decodes past) are the player's,
// which ignores them.
std::optional<std::vector<uint8_t>> TurnLosslessly(std::span<const uint8_t> jpeg, int orientation) {
  const TjHandle transformer = OpenTj(tjInitTransform());
  tjtransform lossless{};
  lossless.op = kTransforms[orientation];
  lossless.options = TJXOPT_PERFECT;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  const int rc = tjTransform(transformer.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &out,
                             &out_size, &lossless, TJFLAG_LIMITSCANS);
  const TjBuffer turned(out);
  if ((rc == 0 || tjGetErrorCode(transformer.get()) == TJERR_WARNING) && out != nullptr && out_size > 0)
    return CopyTj(turned, out_size);  // every marker copied, EXIF included
  return std::nullopt;
}

}  // namespace

TurnedJpeg TurnJpegUpright(std::span<const uint8_t> jpeg, int orientation, const DecodeLimits& limits) {
  if (!NeedsTurn(orientation)) Fail(kFormat, "orientation " + std::to_string(orientation) + " needs no turn");
  const JpegInfo info = ReadJpegInfo(jpeg);
  CheckPictureSize(kFormat, info.width, info.height, limits);
  // What the player would not show (cut short, too many scans, too much
  // memory) is refused as it refuses it, in its bounded time, before
  // TurboJPEG reads the stream; at 1/8 scale this costs little beyond
  // reading the data.
  DecodeJpegPixels(jpeg, {8, false, limits});

  TurnedJpeg turned;
  if (auto lossless = TurnLosslessly(jpeg, orientation)) {
    turned.bytes = std::move(*lossless);
    turned.lossless = true;
  } else {
    // Decoded, turned and encoded again. CMYK stays CMYK; 4-byte pixels of
    // either kind fit a Bitmap32.
    const bool cmyk = info.colorspace == TJCS_CMYK || info.colorspace == TJCS_YCCK;
    const Bitmap32 stored = DecodeJpegPixels(jpeg, {1, cmyk, limits});
    turned.bytes = WithMetadataOf(jpeg, EncodeJpeg(TurnUpright(stored, orientation), info.subsampling, kQuality, cmyk));
  }
  const bool swap = SwapsAxes(orientation);
  MatchMetadata(turned.bytes, {swap ? info.height : info.width, swap ? info.width : info.height}, true);
  return turned;
}

}  // namespace lf::author
