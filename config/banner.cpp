/*
 * Works out a banner picture's format from its first bytes, reads the banner bytes from the
 * program file and decodes them, and draws the result onto a filled strip. ReadBanner bounds the
 * stored size, reads that many bytes at the payload's banner position and hands them to
 * DecodeBanner. DecodeBanner asks PictureExtensionOf for an extension and passes it to
 * DecodePicture, turning decode failures into no picture. ComposeBanner stands apart: it takes any
 * decoded picture, scales it for the DPI, and resamples only the part that lands inside the strip.
 */
#include "config/banner.h"

#include <cstring>
#include <vector>

#include "config/panel_layout.h"
#include "gfx/resample.h"
#include "payload/byte_source.h"

namespace lf {
namespace {

// One recognisable file start: `bytes` must appear at offset `at`, and `extension` is what the
// picture loader is then told.
struct Signature {
  size_t at;
  std::string_view bytes;
  std::string_view extension;
};

using namespace std::string_view_literals;

// The formats the picture loader reads that have a signature of their own.
constexpr Signature kSignatures[] = {
    {0, "BM"sv, ".bmp"},
    {0, "\xFF\xD8\xFF"sv, ".jpg"},
    {0, "\x89PNG\r\n\x1A\n"sv, ".png"},
    {0, "GIF87a"sv, ".gif"},
    {0, "GIF89a"sv, ".gif"},
    {0, "II*\0"sv, ".tif"},
    {0, "MM\0*"sv, ".tif"},
    {0, "\0\0\1\0"sv, ".ico"},
    {0, "\xD7\xCD\xC6\x9A"sv, ".wmf"},
    {40, " EMF"sv, ".emf"},
};

// The length test comes first, so a head shorter than at + bytes.size() never matches and memcmp
// never reads past the data.
bool StartsWith(std::span<const uint8_t> data, size_t at, std::string_view bytes) {
  return data.size() >= at + bytes.size() && std::memcmp(data.data() + at, bytes.data(), bytes.size()) == 0;
}

}  // namespace

// The first matching row wins, in table order; most rows test offset 0, but one tests offset 40,
// so a head of fewer than 44 bytes can never match that row.
std::string_view PictureExtensionOf(std::span<const uint8_t> head) {
  for (const Signature& s : kSignatures) {
    if (StartsWith(head, s.at, s.bytes)) return s.extension;
  }
  return {};
}

std::optional<Picture> DecodeBanner(std::span<const uint8_t> bytes) {
  const std::string_view extension = PictureExtensionOf(bytes);
  if (extension.empty()) return std::nullopt;
  // Only DecodeError and std::length_error become no picture; any other exception from
  // DecodePicture passes to the caller.
  try {
    return DecodePicture(bytes, extension);
  } catch (const DecodeError&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

std::optional<Picture> ReadBanner(const std::filesystem::path& program, const Payload& payload) {
  if (!payload.HasBanner()) return std::nullopt;
  const ItemLocation where = payload.BannerLocation();
  // The size is checked against the default decode limit before anything is allocated, so an
  // oversized section costs no memory.
  if (where.stored_size > DecodeLimits{}.max_file_bytes) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    FileSource source(program);
    // The buffer takes the stored size before ReadAt, which is handed the whole buffer as its
    // destination.
    bytes.resize(static_cast<size_t>(where.stored_size));
    source.ReadAt(where.position, bytes);
  } catch (const SourceError&) {
    return std::nullopt;
  }
  return DecodeBanner(bytes);
}

Bitmap32 ComposeBanner(const Picture* picture, int32_t width, int32_t height, uint32_t dpi, Color32 background) {
  Bitmap32 strip(width, height);
  strip.Fill(background);
  if (picture == nullptr || picture->bitmap.empty()) return strip;
  const Bitmap32& src = picture->bitmap;
  // Each side is scaled on its own; at 144 DPI a 100-pixel side becomes (14400 + 48) / 96 = 150.
  const int32_t w = ScaleLength(src.width(), dpi);
  const int32_t h = ScaleLength(src.height(), dpi);
  // A picture wider than the strip gets a negative x, so it stays centred and both sides are cut
  // off equally.
  const int32_t x = (width - w) / 2;
  const int32_t y = (height - h) / 2;
  if (w == src.width() && h == src.height()) {
    DrawPicture(*picture, strip, x, y);
    return strip;
  }
  // Only the part of the scaled picture that the strip shows is made.
  const Rect shown = Intersect(Rect{x, y, x + w, y + h}, strip.bounds());
  if (shown.empty()) return strip;
  Picture part;
  part.width = shown.width();
  part.height = shown.height();
  // The alpha flag is carried over so transparent pixels of the scaled part still show the
  // background.
  part.alpha = picture->alpha;
  part.bitmap.SetSize(shown.width(), shown.height());
  // The target rectangle is the whole scaled picture placed relative to the part's origin; with x
  // = -25 and shown.left = 0 it starts at -25, so only the visible window is sampled from the
  // source.
  ResampleLinear(part.bitmap, Rect{x - shown.left, y - shown.top, x - shown.left + w, y - shown.top + h}, src,
                 src.bounds());
  DrawPicture(part, strip, shown.left, shown.top);
  return strip;
}

}  // namespace lf
