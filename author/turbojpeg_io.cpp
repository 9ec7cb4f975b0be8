/*
 * Wraps TurboJPEG so that its handles and output buffers are freed on any exit, and each failure
 * becomes codec::Fail for "JPEG" with TurboJPEG's own message.
 */
#include "author/turbojpeg_io.h"

#include <string>

#include "codec/decoders.h"

namespace lf::author {

namespace {
constexpr const char* kFormat = "JPEG";
}  // namespace

TjHandle OpenTj(tjhandle h) {
  // No handle exists yet, so the null argument asks TurboJPEG for the error left by the failed
  // tjInit call.
  if (h == nullptr) codec::Fail(kFormat, std::string("cannot start TurboJPEG: ") + tjGetErrorStr2(nullptr));
  return TjHandle(h);
}

void FailTj(const TjHandle& h, const char* doing) {
  codec::Fail(kFormat, std::string(doing) + ": " + tjGetErrorStr2(h.get()));
}

std::vector<uint8_t> CopyTj(const TjBuffer& b, unsigned long size) { return {b.get(), b.get() + size}; }

std::vector<uint8_t> EncodeJpeg(const Bitmap32& picture, int subsampling, int quality, bool cmyk) {
  // Out-of-range subsampling values fall back to 4:2:0 instead of reaching tjCompress2.
  if (subsampling < 0 || subsampling >= TJ_NUMSAMP) subsampling = TJSAMP_420;
  const TjHandle compressor = OpenTj(tjInitCompress());
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // A pitch of 0 means rows are packed at width × 4 bytes. BGRX reads the fourth byte of each
  // pixel and ignores it.
  const int rc = tjCompress2(compressor.get(), reinterpret_cast<const unsigned char*>(picture.bits()),
                             picture.width(), 0, picture.height(), cmyk ? TJPF_CMYK : TJPF_BGRX, &out, &out_size,
                             subsampling, quality, TJFLAG_ACCURATEDCT);
  // The buffer is owned before rc is checked, so whatever tjCompress2 allocated is still freed
  // when FailTj throws.
  const TjBuffer encoded(out);
  if (rc != 0) FailTj(compressor, "cannot encode the picture");
  return CopyTj(encoded, out_size);
}

}  // namespace lf::author
