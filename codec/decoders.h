#pragma once
// The decoders behind the picture loader, one per format, and the checks
// they share. Internal to lf_codec (the fuzz targets call them directly).

#include <cstdint>
#include <span>
#include <string>

#include "codec/picture.h"

namespace lf::codec {

// Throws DecodeError "<format>: <reason>".
[[noreturn]] void Fail(const char* format, const std::string& reason);

// Refuses a picture without pixels or beyond the limits (or beyond what a
// Bitmap32 may hold, whatever the limits say). Sides are 64-bit so that a
// header's raw values can be passed before any narrowing.
void CheckPictureSize(const char* format, int64_t width, int64_t height,
                      const DecodeLimits& limits);

// CMYK bytes (as libjpeg gives them, also for YCCK files) to BGRA in place.
// Adobe's writers store the inks inverted, which is what nearly every CMYK
// JPEG is; `inverted` says the file is one of those.
void CmykToBgra(Bitmap32& bitmap, bool inverted, const CancelToken* cancel);

Picture DecodeBmp(std::span<const uint8_t> data, const DecodeOptions& options);
Picture DecodeIco(std::span<const uint8_t> data, const DecodeOptions& options);
Picture DecodeJpeg(std::span<const uint8_t> data, const DecodeOptions& options);
Picture DecodePng(std::span<const uint8_t> data, const DecodeOptions& options);
Picture DecodeGif(std::span<const uint8_t> data, const DecodeOptions& options);
Picture DecodeTiff(std::span<const uint8_t> data, const DecodeOptions& options);
// Windows only (GDI); elsewhere it refuses like an unknown format.
Picture DecodeMetafile(std::span<const uint8_t> data, const DecodeOptions& options);

}  // namespace lf::codec
