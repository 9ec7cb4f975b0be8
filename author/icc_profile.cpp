/*
 * Finds a picture's colour profile from its file bytes, by format. JPEG goes through ReadJpegInfo,
 * TIFF through libtiff reading from memory via the callbacks below, and PNG through ReadPngHeader.
 * EmbeddedIccProfile returns only a stored profile. PictureColourProfile also builds one for a PNG
 * that describes its colours by gamma or chromaticities instead.
 */
#include "author/icc_profile.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "author/colour_convert.h"
#include "author/jpeg_read.h"
#include "author/png_colour.h"

namespace lf::author {

namespace {

constexpr uint8_t kApp2 = 0xE2;
constexpr std::string_view kIccId("ICC_PROFILE\0", 12);
// Real profiles are kilobytes, a few megabytes at most; a larger one is damage.
constexpr tmsize_t kMaxProfileBytes = tmsize_t{16} << 20;

std::optional<std::vector<uint8_t>> FromJpeg(std::span<const uint8_t> jpeg) {
  try {
    return ReadJpegInfo(jpeg, true).icc;
  } catch (const DecodeError&) {
    return std::nullopt;  // no header, so no profile either; decoding says why
  }
}

// A TIFF file in memory, read by libtiff through these functions.
struct MemoryFile {
  std::span<const uint8_t> data;
  uint64_t pos = 0;
};

MemoryFile* FileOf(thandle_t h) { return static_cast<MemoryFile*>(h); }

// Copies at most what remains after pos; at or past the end, or for a non-positive count, it
// returns 0.
tmsize_t OnRead(thandle_t h, void* out, tmsize_t count) {
  MemoryFile* f = FileOf(h);
  if (count <= 0 || f->pos >= f->data.size()) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), f->data.size() - f->pos);
  std::memcpy(out, f->data.data() + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

// Writes always report zero bytes, since the file is only opened with mode "r".
tmsize_t OnWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t OnSeek(thandle_t h, toff_t offset, int whence) {
  MemoryFile* f = FileOf(h);
  // pos may land past the end; OnRead then returns 0 instead of reading out of bounds.
  const uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
  // An offset that would wrap pos around gives -1, a failed seek, and leaves pos unchanged.
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  f->pos = base + offset;
  return f->pos;
}

int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t h) { return FileOf(h)->data.size(); }
// Returning 0 declines mapping, so every read goes through OnRead.
int OnMap(thandle_t, void**, toff_t*) { return 0; }
void OnUnmap(thandle_t, void*, toff_t) {}
int OnMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }  // silent

struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

std::optional<std::vector<uint8_t>> FromTiff(std::span<const uint8_t> tiff) {
  MemoryFile file{tiff};
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return std::nullopt;
  // Caps each single allocation libtiff makes while reading at 16 MiB, which also bounds the
  // profile.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxProfileBytes);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnMessage, nullptr);
  const std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpenExt("picture", "r", &file, OnRead, OnWrite, OnSeek,
                                                               OnClose, OnSize, OnMap, OnUnmap, options.get()));
  uint32_t size = 0;
  const void* profile = nullptr;
  // A missing handle, tag, pointer or length each gives none.
  if (!tif || !TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &size, &profile) || profile == nullptr || size == 0)
    return std::nullopt;
  const auto* bytes = static_cast<const uint8_t*>(profile);
  // The bytes are copied here, while `tif` is still open; it closes only when the function
  // returns.
  return std::vector<uint8_t>(bytes, bytes + size);
}

// libpng's own measure: a gamma this close to 1/2.2 is sRGB's.
bool NearSrgbGamma(double gamma) { return std::abs(gamma * 2.2 - 1.0) <= 0.05; }

std::optional<std::vector<uint8_t>> FromPng(std::span<const uint8_t> png, bool described) {
  auto header = ReadPngHeader(png);
  if (!header) return std::nullopt;
  // A stored profile is always returned as is. Without one, nothing is built when only an embedded
  // profile was asked for, when the file declares sRGB, or when it gives neither gamma nor
  // chromaticities.
  if (header->icc || !described || header->srgb || (!header->gamma && !header->chromaticities))
    return std::move(header->icc);
  // Missing chromaticities default to sRGB's, so only the curve then differs.
  const Chromaticities c = header->chromaticities.value_or(kSrgbChromaticities);
  try {
    // Example: gamma 0.45455 gives 0.45455 × 2.2 = 1.00001, within 0.05, so the sRGB curve is
    // used. Gamma 0.5 gives 1.1, which is 0.1 off, so a power curve of exponent 2.0 is built.
    if (!header->gamma || NearSrgbGamma(*header->gamma)) return ProfileWithSrgbCurve(c);
    return ProfileWithGamma(c, 1.0 / *header->gamma);
  } catch (const std::runtime_error&) {
    return std::nullopt;  // primaries Little CMS cannot build a space from: left as they are
  }
}

std::optional<std::vector<uint8_t>> ProfileOf(std::span<const uint8_t> file, PictureFormat format, bool described) {
  switch (format) {
    case PictureFormat::kJpeg: return FromJpeg(file);
    case PictureFormat::kPng: return FromPng(file, described);
    case PictureFormat::kTiff: return FromTiff(file);
    default: return std::nullopt;
  }
}

}  // namespace

bool IsIccChunk(std::span<const uint8_t> segment) {
  // Checks the marker code at index 1 and the 12-byte identifier, its trailing zero included, at
  // offset 4. A segment shorter than 16 bytes is refused.
  return segment.size() >= 4 + kIccId.size() && segment[1] == kApp2 &&
         std::memcmp(segment.data() + 4, kIccId.data(), kIccId.size()) == 0;
}

std::optional<std::vector<uint8_t>> EmbeddedIccProfile(std::span<const uint8_t> file, PictureFormat format) {
  // For JPEG and TIFF both entry points return the same result; they differ only for PNG, and
  // every other format gives none.
  return ProfileOf(file, format, false);
}

std::optional<std::vector<uint8_t>> PictureColourProfile(std::span<const uint8_t> file, PictureFormat format) {
  return ProfileOf(file, format, true);
}

}  // namespace lf::author
