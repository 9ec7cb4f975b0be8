#pragma once
// TurboJPEG's handles and buffers owned, and a bitmap encoded as a JPEG file.
// Errors are DecodeError "JPEG: ...". Files are read through libjpeg
// (author/jpeg_read.h), which knows every sampling the player decodes.

#include <turbojpeg.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf::author {

struct TjHandleFree {
  void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjHandleFree>;

struct TjBufferFree {
  void operator()(unsigned char* p) const { tjFree(p); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferFree>;

// Owns `h`, a handle just made by tjInit*; throws when it is null.
TjHandle OpenTj(tjhandle h);
[[noreturn]] void FailTj(const TjHandle& h, const char* doing);
std::vector<uint8_t> CopyTj(const TjBuffer& b, unsigned long size);

// `picture` as a JPEG of `quality` (1 to 100) with the chroma `subsampling`
// (TJSAMP_*; one TurboJPEG cannot encode becomes 4:2:0). With `cmyk`, the four
// bytes of each pixel are C, M, Y, K and the file is a CMYK JPEG.
std::vector<uint8_t> EncodeJpeg(const Bitmap32& picture, int subsampling, int quality, bool cmyk = false);

}  // namespace lf::author
