#include "author/store_picture.h"

#include <fstream>

#include "author/colour_convert.h"
#include "author/icc_profile.h"
#include "author/jpeg_markers.h"
#include "author/jpeg_metadata.h"
#include "author/jpeg_read.h"
#include "author/jpeg_upright.h"
#include "author/modern_formats.h"
#include "author/orientation.h"
#include "author/orientation_tag.h"
#include "author/pack.h"
#include "author/png_colour.h"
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
  return SwapsAxes(orientation) ? BoxSize{height, width} : BoxSize{width, height};
}

std::optional<BoxSize> ReduceTo(BoxSize upright, const StoreOptions& options) {
  if (!options.max_size || Fits(upright.width, upright.height, *options.max_size)) return std::nullopt;
  return FitWithin(upright.width, upright.height, *options.max_size);
}

// A picture the player never shows, for its size: refused rather than
// stored for nothing. A JPEG can be stored reduced instead.
[[noreturn]] void RefuseSize(const fs::path& file, int64_t width, int64_t height, bool reducible) {
  std::string text = PathText(file) + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is larger than the player shows (at most " + std::to_string(kMaxBitmapSide) +
                     " pixels a side and " + std::to_string(kMaxBitmapPixels) + " in all)";
  if (reducible) text += "; pack with --max-size (for instance --max-size 3840x2160) to store it reduced";
  throw PackError(text);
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

// Turned upright, reduced to `reduce_to` where given, then converted to
// sRGB from `profile` where given (fewer pixels to convert).
void Finish(Bitmap32& picture, int stored_orientation, const Needs& needs, bool transparent) {
  if (NeedsTurn(stored_orientation)) picture = TurnUpright(picture, stored_orientation);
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
  Finish(decoded.bitmap, kUpright, needs, decoded.transparent);
  if (decoded.transparent) return {EncodePng(decoded.bitmap, true), ".png"};
  return {EncodeJpeg(decoded.bitmap, TJSAMP_420, kJpegQuality), ".jpg"};
}

// A JPEG stays a JPEG: turned losslessly where that is all it needs, else
// decoded once (at the DCT scale nearest above the size it is reduced to,
// which also reads pictures too large to decode whole) and encoded again
// with its sampling and metadata.
std::optional<StoredPicture> StoreJpeg(const fs::path& file, const std::vector<uint8_t>& bytes, const std::string& ext,
                                       const StoreOptions& options) {
  JpegInfo info = ReadJpegInfo(bytes, true);
  Needs needs;
  needs.profile = ProfileToConvert(std::move(info.icc));
  if (const auto tag = FindExifOrientation(bytes); tag && NeedsTurn(tag->value)) needs.orientation = tag->value;
  needs.reduce_to = ReduceTo(UprightSize(info.width, info.height, needs.orientation), options);
  if (!WithinLimits(info.width, info.height) && !needs.reduce_to) RefuseSize(file, info.width, info.height, true);
  if (!needs.any()) return std::nullopt;
  if (needs.only_turn()) return StoredPicture{TurnJpegUpright(bytes, needs.orientation).bytes, ext};

  int scale = 1;
  if (needs.reduce_to) {
    const BoxSize target = UprightSize(needs.reduce_to->width, needs.reduce_to->height, needs.orientation);
    scale = DecodeScaleFor(info.width, info.height, target);
  }
  Bitmap32 picture = DecodeJpegPixels(bytes, {scale, false, {}});
  // Where only a coarser scale fits a bitmap, that picture may already be
  // within the box.
  const BoxSize decoded = UprightSize(picture.width(), picture.height(), needs.orientation);
  if (needs.reduce_to && !Fits(needs.reduce_to->width, needs.reduce_to->height, decoded))
    needs.reduce_to = ReduceTo(decoded, options);
  Finish(picture, needs.orientation, needs, false);
  // The encoder writes RGB colour: a profile of a CMYK, YCCK or grey source
  // would describe channels the stored file no longer has.
  const bool rgb_source = info.colorspace == TJCS_RGB || info.colorspace == TJCS_YCbCr;
  std::vector<uint8_t> out = WithMetadataOf(bytes, EncodeJpeg(picture, info.subsampling, kJpegQuality),
                                            needs.profile.empty() && rgb_source);
  MatchMetadata(out, {picture.width(), picture.height()}, NeedsTurn(needs.orientation));
  return StoredPicture{std::move(out), ext};
}

Picture Decode(const std::vector<uint8_t>& bytes, const std::string& ext) {
  DecodeOptions options;
  options.keep_stored_orientation = true;
  return DecodePicture(bytes, ext, options);
}

// The other formats the player reads become upright PNG files where they
// must change.
std::optional<StoredPicture> StoreOther(const fs::path& file, const std::vector<uint8_t>& bytes,
                                        const std::string& ext, PictureFormat format, const StoreOptions& options) {
  Needs needs;
  needs.profile = ProfileToConvert(PictureColourProfile(bytes, format));
  if (format == PictureFormat::kTiff)
    if (const auto tag = FindTiffOrientation(bytes); tag && NeedsTurn(tag->value)) needs.orientation = tag->value;
  std::optional<BoxSize> size;
  if (format == PictureFormat::kPng)
    if (const auto header = ReadPngHeader(bytes)) {
      if (!WithinLimits(header->width, header->height)) RefuseSize(file, header->width, header->height, false);
      size = BoxSize{static_cast<int32_t>(header->width), static_cast<int32_t>(header->height)};
    }
  std::optional<Picture> decoded;  // decoded early only where the size is not in a header
  if (options.max_size) {
    if (!size) {
      decoded = Decode(bytes, ext);
      size = BoxSize{decoded->bitmap.width(), decoded->bitmap.height()};
      needs.orientation = decoded->orientation;
    }
    needs.reduce_to = ReduceTo(UprightSize(size->width, size->height, needs.orientation), options);
  }
  if (!needs.any()) return std::nullopt;

  if (!decoded) decoded = Decode(bytes, ext);
  const bool transparent = decoded->alpha == PictureAlpha::kTransparency;
  Finish(decoded->bitmap, decoded->orientation == kUpright ? needs.orientation : decoded->orientation, needs,
         transparent);
  return StoredPicture{EncodePng(decoded->bitmap, transparent), ".png"};
}

std::optional<StoredPicture> Store(const fs::path& file, const std::vector<uint8_t>& bytes, const std::string& ext,
                                   const StoreOptions& options) {
  if (IsModernPictureExtension(ext)) return StoreModern(bytes, ext, options);
  const PictureFormat format = PictureFormatFromExtension(ext);
  if (format == PictureFormat::kJpeg) return StoreJpeg(file, bytes, ext, options);
  return StoreOther(file, bytes, ext, format, options);
}

}  // namespace

std::optional<StoredPicture> PictureToStore(const fs::path& file, const std::string& ext,
                                            const StoreOptions& options) {
  const PictureFormat format = PictureFormatFromExtension(ext);
  if (!IsModernPictureExtension(ext) && (format == PictureFormat::kUnknown || format == PictureFormat::kMetafile))
    return std::nullopt;
  const std::vector<uint8_t> bytes = ReadWhole(file);
  try {
    return Store(file, bytes, ext, options);
  } catch (const PackError&) {
    throw;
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
