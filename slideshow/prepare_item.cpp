#include "slideshow/prepare_item.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "payload/extract.h"
#include "payload/inflate.h"

namespace lf {

bool IsVideoExtension(std::string_view ext) {
  std::string upper(ext);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == ".AVI" || upper == ".MPEG" || upper == ".MPG";
}

std::vector<uint8_t> ReadImageItem(ByteSource& program, const Payload& payload, size_t index) {
  const ItemLocation at = payload.ImageLocation(index);
  if (at.uncompressed_size < 0 || at.uncompressed_size > kMaxUncompressedSize) {
    throw ExtractError("refused: an uncompressed size of " + std::to_string(at.uncompressed_size) +
                       " bytes is outside 0 to 1 GiB");
  }
  if (!program.Contains(at.position, at.stored_size)) {
    throw ExtractError("the item's " + std::to_string(at.stored_size) + " stored bytes at " +
                       std::to_string(at.position) + " lie outside the file");
  }
  std::vector<uint8_t> bytes;
  // The stored size is only a claim; the buffer grows with what arrives.
  bytes.reserve(static_cast<size_t>(std::min<int64_t>(at.uncompressed_size, int64_t{64} << 20)));
  InflateStream(program, at.position, at.stored_size, at.uncompressed_size,
                [&](std::span<const uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  return bytes;
}

std::shared_ptr<const PreparedPicture> PrepareItem(ByteSource& program, const Payload& payload, size_t index,
                                                   const PrepareSettings& settings) {
  const MediaItem& item = payload.images.at(index);
  if (IsVideoExtension(item.ext)) throw DecodeError("a video clip is not a picture");
  // Refused before anything is read: the decoder would refuse it after.
  if (PictureFormatFromExtension(item.ext) == PictureFormat::kUnknown) {
    throw DecodeError("unsupported picture format");
  }
  const int32_t size_mode = item.item_size_mode == -1 ? settings.stretch : item.item_size_mode;
  DecodeOptions options;
  options.limits = settings.limits;
  if (!settings.full_size) SetDecodeHint(options, size_mode, settings.frame_width, settings.frame_height);

  Picture picture;
  {
    const std::vector<uint8_t> bytes = ReadImageItem(program, payload, index);
    picture = DecodePicture(bytes, item.ext, options);
  }
  if (settings.full_size) return std::make_shared<const PreparedPicture>(FullSizePicture(std::move(picture)));
  return std::make_shared<const PreparedPicture>(
      PreparePicture(std::move(picture), size_mode, settings.frame_width, settings.frame_height));
}

}  // namespace lf
