#include "author/store_picture.h"

#include <fstream>

#include "author/colour_convert.h"
#include "author/icc_profile.h"
#include "author/jpeg_markers.h"
#include "author/jpeg_upright.h"
#include "author/modern_formats.h"
#include "author/orientation.h"
#include "author/orientation_tag.h"
#include "author/pack.h"
#include "author/png_write.h"
#include "author/turbojpeg_io.h"
#include "codec/picture.h"
#include "payload/path_text.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

// Quality of JPEG files encoded again: high, the pictures are seen full screen.
constexpr int kJpegQuality = 92;

std::vector<uint8_t> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (in && !ec) {
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  }
  if (!in || ec) throw PackError(PathText(file) + ": cannot read the file");
  return bytes;
}

// The size the picture has once upright.
BoxSize UprightSize(int32_t width, int32_t height, int orientation) {
  for (const OrientationTurn& t : OrientationTurns())
    if (t.orientation == orientation && t.swap_axes) return {height, width};
  return {width, height};
}

std::optional<BoxSize> ReduceTo(BoxSize upright, const StoreOptions& options) {
  if (!options.max_size || Fits(upright.width, upright.height, *options.max_size)) return std::nullopt;
  return FitWithin(upright.width, upright.height, *options.max_size);
}

// What a picture needs, found from its header and tags.
struct Needs {
  int orientation = kUpright;
  std::optional<BoxSize> reduce_to;
  std::vector<uint8_t> profile;  // to convert from; empty for sRGB pictures
  bool any() const { return NeedsTurn(orientation) || reduce_to || !profile.empty(); }
  bool only_turn() const { return NeedsTurn(orientation) && !reduce_to && profile.empty(); }
};

// The profile when it describes colours other than sRGB's; a damaged or
// non-RGB profile is left alone, as viewers do.
std::vector<uint8_t> ProfileToConvert(std::optional<std::vector<uint8_t>> icc) {
  if (!icc || ClassifyProfile(*icc) != ProfileKind::kOtherRgb) return {};
  return std::move(*icc);
}

// Reduced to `reduce_to` where given, then converted to sRGB from `profile`
// where given (fewer pixels to convert).
void Finish(Bitmap32& picture, const Needs& needs, bool transparent) {
  if (needs.reduce_to) picture = ReduceByArea(picture, needs.reduce_to->width, needs.reduce_to->height, transparent);
  if (!needs.profile.empty()) ConvertToSrgb(picture, needs.profile);
}

// Formats the player cannot read: always stored again, as a JPEG
// photograph, or a PNG where the picture has transparency.
StoredPicture StoreModern(const std::vector<uint8_t>& bytes, const std::string& ext, const StoreOptions& options) {
  ModernPicture decoded = DecodeModernPicture(bytes, ext);
  Needs needs;
  needs.reduce_to = ReduceTo({decoded.bitmap.width(), decoded.bitmap.height()}, options);
  if (!decoded.icc.empty()) needs.profile = ProfileToConvert(std::move(decoded.icc));
  Finish(decoded.bitmap, needs, decoded.transparent);
  if (decoded.transparent) return {EncodePng(decoded.bitmap, true), ".png"};
  return {EncodeJpeg(decoded.bitmap, TJSAMP_420, kJpegQuality), ".jpg"};
}

// A PNG file's size from its header, which must come first.
std::optional<BoxSize> PngSize(const std::vector<uint8_t>& png) {
  if (png.size() < 24 || std::string_view(reinterpret_cast<const char*>(&png[12]), 4) != "IHDR") return std::nullopt;
  const auto be32 = [&](size_t at) {
    return static_cast<int64_t>(uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
                                png[at + 3]);
  };
  const int64_t w = be32(16), h = be32(20);
  if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide) return std::nullopt;
  return BoxSize{static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

Picture Decode(const std::vector<uint8_t>& bytes, const std::string& ext) {
  DecodeOptions options;
  options.keep_stored_orientation = true;
  return DecodePicture(bytes, ext, options);
}

std::optional<StoredPicture> Store(const std::vector<uint8_t>& bytes, const std::string& ext,
                                   const StoreOptions& options) {
  if (IsModernPictureExtension(ext)) return StoreModern(bytes, ext, options);
  const PictureFormat format = PictureFormatFromExtension(ext);
  if (format == PictureFormat::kUnknown || format == PictureFormat::kMetafile) return std::nullopt;

  Needs needs;
  needs.profile = ProfileToConvert(EmbeddedIccProfile(bytes, format));
  std::optional<Picture> decoded;  // decoded early only where the size is not in a header
  std::optional<JpegInfo> jpeg;
  if (format == PictureFormat::kJpeg) {
    jpeg = ReadJpegInfo(bytes);
    if (const auto tag = FindExifOrientation(bytes); tag && NeedsTurn(tag->value)) needs.orientation = tag->value;
    needs.reduce_to = ReduceTo(UprightSize(jpeg->width, jpeg->height, needs.orientation), options);
  } else {
    if (format == PictureFormat::kTiff)
      if (const auto tag = FindTiffOrientation(bytes); tag && NeedsTurn(tag->value)) needs.orientation = tag->value;
    if (options.max_size) {
      std::optional<BoxSize> size = format == PictureFormat::kPng ? PngSize(bytes) : std::nullopt;
      if (!size) {
        decoded = Decode(bytes, ext);
        size = BoxSize{decoded->bitmap.width(), decoded->bitmap.height()};
        needs.orientation = decoded->orientation;
      }
      needs.reduce_to = ReduceTo(UprightSize(size->width, size->height, needs.orientation), options);
    }
  }
  if (!needs.any()) return std::nullopt;
  if (jpeg && needs.only_turn()) return StoredPicture{TurnJpegUpright(bytes, needs.orientation).bytes, ext};

  if (!decoded) decoded = Decode(bytes, ext);
  Bitmap32 picture = TurnUpright(decoded->bitmap, decoded->orientation == kUpright ? needs.orientation
                                                                                    : decoded->orientation);
  const bool transparent = decoded->alpha == PictureAlpha::kTransparency;
  Finish(picture, needs, transparent);
  if (jpeg) {
    // The encoder writes RGB colour: a profile of a CMYK, YCCK or grey source
    // would describe channels the stored file no longer has.
    const bool rgb_source = jpeg->colorspace == TJCS_RGB || jpeg->colorspace == TJCS_YCbCr;
    std::vector<uint8_t> out = WithMetadataOf(bytes, EncodeJpeg(picture, jpeg->subsampling, kJpegQuality),
                                              needs.profile.empty() && rgb_source);
    SetExifOrientation(out, kUpright);
    return StoredPicture{std::move(out), ext};
  }
  return StoredPicture{EncodePng(picture, transparent), ".png"};
}

}  // namespace

std::optional<StoredPicture> PictureToStore(const fs::path& file, const std::string& ext,
                                            const StoreOptions& options) {
  const PictureFormat format = PictureFormatFromExtension(ext);
  if (!IsModernPictureExtension(ext) && (format == PictureFormat::kUnknown || format == PictureFormat::kMetafile))
    return std::nullopt;
  const std::vector<uint8_t> bytes = ReadWhole(file);
  try {
    return Store(bytes, ext, options);
  } catch (const std::runtime_error& e) {  // DecodeError, or an encoder's
    throw PackError(PathText(file) + ": cannot store the picture: " + e.what());
  }
}

std::optional<ItemData> StoredItem(const ItemData& data, std::string& ext, const StoreOptions& options) {
  if (data.file.empty()) return std::nullopt;
  std::optional<StoredPicture> stored = PictureToStore(data.file, ext, options);
  if (!stored) return std::nullopt;
  ItemData ready = ItemData::FromBytes(std::move(stored->bytes), data.label.empty() ? PathText(data.file) : data.label);
  ext = std::move(stored->ext);
  return ready;
}

}  // namespace lf::author
