#include "author/jpeg_upright.h"

#include <turbojpeg.h>

#include <string>

#include "author/jpeg_markers.h"
#include "author/orientation.h"
#include "author/orientation_tag.h"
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

}  // namespace

TurnedJpeg TurnJpegUpright(std::span<const uint8_t> jpeg, int orientation, const DecodeLimits& limits) {
  if (!NeedsTurn(orientation)) Fail(kFormat, "orientation " + std::to_string(orientation) + " needs no turn");
  const auto* in = jpeg.data();
  const auto in_size = static_cast<unsigned long>(jpeg.size());
  const TjHandle transformer = OpenTj(tjInitTransform());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(transformer.get(), in, in_size, &width, &height, &subsampling, &colorspace) != 0)
    FailTj(transformer, "cannot read the header");
  CheckPictureSize(kFormat, width, height, limits);

  TurnedJpeg turned;
  tjtransform lossless{};
  lossless.op = kTransforms[orientation];
  lossless.options = TJXOPT_PERFECT;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  if (tjTransform(transformer.get(), in, in_size, 1, &out, &out_size, &lossless, 0) == 0) {
    // The transform copies every marker, EXIF included.
    turned.bytes = CopyTj(TjBuffer(out), out_size);
    turned.lossless = true;
  } else {
    tjFree(out);
    out = nullptr;
    out_size = 0;
    // Partial blocks at an edge: decode, turn and encode again. CMYK stays
    // CMYK; 4-byte pixels of either kind fit a Bitmap32.
    const int format = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? TJPF_CMYK : TJPF_BGRX;
    Bitmap32 stored(width, height);
    if (tjDecompress2(transformer.get(), in, in_size, reinterpret_cast<unsigned char*>(stored.bits()), width, 0,
                      height, format, TJFLAG_ACCURATEDCT) != 0)
      FailTj(transformer, "cannot decode the picture");
    turned.bytes = WithMetadataOf(jpeg, EncodeJpeg(TurnUpright(stored, orientation), subsampling, kQuality,
                                                   format == TJPF_CMYK));
  }
  SetExifOrientation(turned.bytes, kUpright);
  return turned;
}

}  // namespace lf::author
