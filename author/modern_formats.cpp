/*
 * Maps an extension, in any letter case, to one of four table entries and hands the file to that
 * entry's decoder, after refusing unknown extensions and files over the byte limit. Transparency
 * is then measured on the decoded pixels.
 */
#include "author/modern_formats.h"

#include <string>

#include "codec/decoders.h"

namespace lf::author {

namespace {

struct ModernFormat {
  std::string_view ext;
  const char* name;
  // Receives the file, the format's name for its error messages and the limits; three entries
  // share DecodeHeif.
  ModernPicture (*decode)(std::span<const uint8_t>, const char*, const DecodeLimits&);
};

constexpr ModernFormat kModernFormats[] = {
    {".heic", "HEIC", DecodeHeif}, {".heif", "HEIF", DecodeHeif}, {".avif", "AVIF", DecodeHeif},
    {".webp", "WebP", DecodeWebp},
};

// Only ASCII A to Z are lowered, so ".HEIC" and ".heic" both match.
const ModernFormat* Find(std::string_view ext) {
  std::string lower(ext);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& f : kModernFormats)
    if (f.ext == lower) return &f;
  return nullptr;
}

}  // namespace

bool IsModernPictureExtension(std::string_view ext) { return Find(ext) != nullptr; }

ModernPicture DecodeModernPicture(std::span<const uint8_t> file, std::string_view ext, const DecodeLimits& limits) {
  const ModernFormat* f = Find(ext);
  if (f == nullptr) codec::Fail("picture", "no decoder for " + std::string(ext));
  // Checked before any decoding, so an oversized file fails with the format's name, e.g. "WebP:
  // the file is too large".
  if (static_cast<int64_t>(file.size()) > limits.max_file_bytes) codec::Fail(f->name, "the file is too large");
  ModernPicture picture = f->decode(file, f->name, limits);
  // Taken from the pixels, not the decoder, so an alpha channel that is 255 throughout counts as
  // opaque.
  picture.transparent = HasTransparency(picture.bitmap);
  return picture;
}

// Stops at the first pixel whose alpha is not 255; an empty bitmap is opaque.
bool HasTransparency(const Bitmap32& b) {
  for (int32_t y = 0; y < b.height(); ++y) {
    const Color32* row = b.row(y);
    for (int32_t x = 0; x < b.width(); ++x)
      if (AlphaOf(row[x]) != 255) return true;
  }
  return false;
}

}  // namespace lf::author
