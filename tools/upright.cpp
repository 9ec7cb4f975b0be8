/*
 * Turns JPEG and TIFF pictures whose orientation tag asks for a turn into upright bytes before
 * packing. UprightPicture reads the file, checks the tag and re-encodes it. WithUprightPictures
 * applies this to each item picture and to the background of a copied spec, swapping in the new
 * bytes and extension.
 */
#include "tools/upright.h"

#include <fstream>

#include "codec/picture.h"
#include "payload/path_text.h"
#include "tools/jpeg_upright.h"
#include "tools/orientation.h"
#include "tools/orientation_tag.h"
#include "tools/pack.h"
#include "tools/png_write.h"

namespace lf::tools {

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // A file that cannot be opened or sized is not read; the check below then throws, as it also
  // does after a short read.
  if (in && !ec) {
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  }
  if (!in || ec) throw PackError(PathText(file) + ": cannot read the file");
  return bytes;
}

void MakeUpright(ItemData& data, std::string& ext) {
  // An item with no file path is left as it is.
  if (data.file.empty()) return;
  if (auto upright = UprightPicture(data.file, ext)) {
    // The turned bytes come with no path, so the original path becomes the label when none was
    // given.
    std::string label = data.label.empty() ? PathText(data.file) : data.label;
    data = ItemData::FromBytes(std::move(upright->bytes), std::move(label));
    ext = std::move(upright->ext);
  }
}

}  // namespace

std::optional<UprightFile> UprightPicture(const fs::path& file, const std::string& ext) {
  const PictureFormat format = PictureFormatFromExtension(ext);
  if (format != PictureFormat::kJpeg && format != PictureFormat::kTiff) return std::nullopt;
  std::vector<uint8_t> bytes = ReadWhole(file);
  const auto tag = format == PictureFormat::kJpeg ? FindExifOrientation(bytes) : FindTiffOrientation(bytes);
  if (!tag || !NeedsTurn(tag->value)) return std::nullopt;
  try {
    if (format == PictureFormat::kJpeg) return UprightFile{TurnJpegUpright(bytes, tag->value).bytes, ext};
    DecodeOptions options;
    // The decoder leaves the pixels as stored and reports the orientation, which TurnUpright then
    // applies once.
    options.keep_stored_orientation = true;
    const Picture picture = DecodePicture(bytes, ext, options);
    return UprightFile{EncodePng(TurnUpright(picture.bitmap, picture.orientation),
                                 picture.alpha == PictureAlpha::kTransparency),
                       ".png"};
  } catch (const std::runtime_error& e) {  // DecodeError, or the PNG encoder's
    throw PackError(PathText(file) + ": cannot store the picture upright: " + e.what());
  }
}

PayloadSpec WithUprightPictures(const PayloadSpec& contents) {
  // A copy, so the caller's spec keeps its original pictures.
  PayloadSpec upright = contents;
  for (auto& m : upright.images) MakeUpright(m.data, m.record.ext);
  if (upright.background) MakeUpright(*upright.background, upright.header.background_ext);
  return upright;
}

}  // namespace lf::tools
