/*
 * Turns one picture file into a thumbnail bitmap and then a JPEG. ThumbnailPicture reads the whole
 * file under a size cap and decodes it by extension; modern formats go through their own decoder,
 * while the others are scaled toward the box and turned upright here. It then reduces the picture
 * by area to fit the box, forces it opaque unless it has transparency, and converts it to sRGB
 * when its profile calls for that. MakeThumbnail flattens the result over a chequerboard and
 * encodes it.
 */
#include "studio/thumbnail_make.h"

#include <turbojpeg.h>

#include <fstream>
#include <map>
#include <mutex>

#include "author/colour_convert.h"
#include "author/icc_profile.h"
#include "author/modern_formats.h"
#include "author/orientation.h"
#include "author/orientation_tag.h"
#include "author/reduce.h"
#include "author/turbojpeg_io.h"
#include "codec/picture.h"
#include "payload/path_text.h"
#include "studio/project.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

constexpr int kThumbnailQuality = 85;
// One gibibyte. The size is checked before the buffer is allocated, so a huge file is refused with
// 422 instead of being read.
constexpr int64_t kMostFileBytes = int64_t{1} << 30;

std::vector<uint8_t> ReadFile(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) throw StudioError(404, PathText(file.filename()) + ": no such file");
  if (size > static_cast<uintmax_t>(kMostFileBytes)) throw StudioError(422, PathText(file.filename()) + ": too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw StudioError(422, PathText(file.filename()) + ": cannot read the file");
  return bytes;
}

// Whether a profile needs converting; the test takes a while, and a
// project's photographs mostly share one profile. Profiles are known by
// their size and a hash of their bytes.
bool NeedsConversion(const std::vector<uint8_t>& icc) {
  static std::mutex mutex;
  static std::map<std::pair<size_t, uint64_t>, bool> known;
  uint64_t hash = 14695981039346656037ull;
  for (const uint8_t b : icc) hash = (hash ^ b) * 1099511628211ull;
  const std::pair key(icc.size(), hash);
  {
    std::lock_guard lock(mutex);
    if (const auto it = known.find(key); it != known.end()) return it->second;
  }
  // The lookup and the classification run with the lock released, so two threads may classify one
  // profile at once; emplace keeps the first answer.
  const bool convert = author::ClassifyProfile(icc) == author::ProfileKind::kOtherRgb;
  std::lock_guard lock(mutex);
  // The table is emptied once it holds more than 64 profiles, so it never grows past 65.
  if (known.size() > 64) known.clear();
  known.emplace(key, convert);
  return convert;
}

struct Decoded {
  Bitmap32 bitmap;
  bool transparent = false;
  std::vector<uint8_t> icc;
};

Decoded Decode(const std::vector<uint8_t>& bytes, const std::string& ext, int32_t box, const std::string& name,
               const CancelToken* cancel) {
  Decoded out;
  if (author::IsModernPictureExtension(ext)) {
    author::ModernPicture p = author::DecodeModernPicture(bytes, ext);
    ThrowIfCancelled(cancel);
    out.bitmap = std::move(p.bitmap);
    out.transparent = p.transparent;
    out.icc = std::move(p.icc);
    return out;
  }
  const PictureFormat format = PictureFormatFromExtension(ext);
  if (format == PictureFormat::kUnknown) throw StudioError(404, name + ": not a picture");
  int orientation = author::kUpright;
  // JPEG orientation comes from its Exif tag and TIFF's from the decoder. keep_stored_orientation
  // leaves the pixels as stored, so the turn happens once, below.
  if (format == PictureFormat::kJpeg) {
    if (const auto tag = author::FindExifOrientation(bytes)) orientation = tag->value;
  }
  DecodeOptions options;
  options.target_width = box;
  options.target_height = box;
  options.keep_stored_orientation = true;
  options.cancel = cancel;
  Picture p = DecodePicture(bytes, ext, options);
  if (format == PictureFormat::kTiff) orientation = p.orientation;
  if (const auto icc = author::EmbeddedIccProfile(bytes, format)) out.icc = *icc;
  out.transparent = p.alpha == PictureAlpha::kTransparency;
  out.bitmap = author::NeedsTurn(orientation) ? author::TurnUpright(p.bitmap, orientation) : std::move(p.bitmap);
  return out;
}

void OverChequerboard(Bitmap32& b) {
  for (int32_t y = 0; y < b.height(); ++y) {
    Color32* row = b.row(y);
    for (int32_t x = 0; x < b.width(); ++x) {
      // Squares of 8 by 8 pixels alternate between 0xCC and 0xFF grey: x 0..7 on rows 0..7 is
      // white, and x 8..15 on the same rows is the darker grey.
      const uint32_t back = ((x / 8 + y / 8) % 2) != 0 ? 0xCC : 0xFF;
      const uint32_t a = AlphaOf(row[x]);
      // Each channel is mixed over the square by alpha and rounded: c 200 with a 128 over 255
      // gives (25600 + 32385 + 127) / 255 = 227.
      auto mix = [&](uint32_t c) { return (c * a + back * (255 - a) + 127) / 255; };
      row[x] = Argb(255, mix(RedOf(row[x])), mix(GreenOf(row[x])), mix(BlueOf(row[x])));
    }
  }
}

}  // namespace

Bitmap32 ThumbnailPicture(const fs::path& file, int32_t box, const CancelToken* cancel) {
  const std::string name = PathText(file.filename());
  std::string ext = PathText(file.extension());
  // Lowercased, ASCII only, so ".JPG" is matched as ".jpg".
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::vector<uint8_t> bytes = ReadFile(file);
  ThrowIfCancelled(cancel);
  Decoded d;
  try {
    d = Decode(bytes, ext, box, name, cancel);
  } catch (const DecodeError& e) {
    throw StudioError(422, name + ": " + e.what());
  }
  if (d.bitmap.width() <= 0 || d.bitmap.height() <= 0) throw StudioError(422, name + ": an empty picture");
  const author::BoxSize fit = author::FitWithin(d.bitmap.width(), d.bitmap.height(), {box, box});
  // When the fit keeps the size, the bitmap is moved, not reduced.
  Bitmap32 thumb = fit.width == d.bitmap.width() && fit.height == d.bitmap.height()
                       ? std::move(d.bitmap)
                       : author::ReduceByArea(d.bitmap, fit.width, fit.height, d.transparent);
  // Without this, a stray fourth byte in an opaque picture would blend it with the chequerboard in
  // MakeThumbnail.
  if (!d.transparent) {
    // Opaque from here on, whatever the fourth byte held.
    for (int32_t y = 0; y < thumb.height(); ++y) {
      Color32* row = thumb.row(y);
      for (int32_t x = 0; x < thumb.width(); ++x) row[x] |= 0xFF000000u;
    }
  }
  // Conversion runs after the reduction, on the thumbnail's fewer pixels.
  if (!d.icc.empty() && NeedsConversion(d.icc)) {
    try {
      author::ConvertToSrgb(thumb, d.icc);
    } catch (const std::runtime_error&) {
      // A profile that cannot be used is left alone, as when packing.
    }
  }
  return thumb;
}

std::vector<uint8_t> MakeThumbnail(const fs::path& file, int32_t box, const CancelToken* cancel) {
  Bitmap32 thumb = ThumbnailPicture(file, box, cancel);
  OverChequerboard(thumb);
  return author::EncodeJpeg(thumb, TJSAMP_420, kThumbnailQuality);
}

}  // namespace lf::studio
