#pragma once
// Picture formats of today's phones and the web that the player cannot read
// (HEIC/HEIF, AVIF, WebP): decoded when packing, to be stored as JPEG or PNG.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "codec/picture.h"

namespace lf::author {

struct ModernPicture {
  Bitmap32 bitmap;           // upright, straight alpha
  bool transparent = false;  // some pixel is not opaque
  std::vector<uint8_t> icc;  // the colour profile, empty for sRGB or none
};

// Whether `ext` (dot included, any letter case) is one of these formats.
bool IsModernPictureExtension(std::string_view ext);

// Decodes the first (or primary) picture of `file`; an animation gives its
// first frame. Pictures beyond `limits` are refused. Throws DecodeError
// "<format>: <reason>".
ModernPicture DecodeModernPicture(std::span<const uint8_t> file, std::string_view ext, const DecodeLimits& limits = {});

// The decoders, one per library; `format` names the format in errors.
ModernPicture DecodeHeif(std::span<const uint8_t> file, const char* format, const DecodeLimits& limits);
ModernPicture DecodeWebp(std::span<const uint8_t> file, const char* format, const DecodeLimits& limits);

// Whether any pixel of `b` is not opaque.
bool HasTransparency(const Bitmap32& b);

}  // namespace lf::author
