// The Windows command is built without libheif (its HEVC and AV1 decoders
// are large to cross-build): HEIC, HEIF and AVIF pictures are refused with
// the way to pack them.

#include <string>

#include "author/modern_formats.h"
#include "codec/decoders.h"

namespace lf::author {

ModernPicture DecodeHeif(std::span<const uint8_t>, const char* format, const DecodeLimits&) {
  codec::Fail(format, std::string("the Windows lumaframer command does not read ") + format +
                          " pictures; pack them with the Linux lumaframer command, or convert them to JPEG first");
}

}  // namespace lf::author
