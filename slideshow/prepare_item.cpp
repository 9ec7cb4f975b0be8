/*
 * Reads stored items straight from the program file into memory and turns them into prepared
 * pictures. ReadStoredItem checks an item's size and location, then inflates it; ReadMask and
 * PrepareItem build on it. PrepareItem rejects non-pictures, decodes at a hinted size and fits the
 * result to its placement, then fits the mask to the fitted picture's part, so the picture must be
 * prepared before its mask.
 */
#include "slideshow/prepare_item.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>

#include "payload/extract.h"
#include "payload/inflate.h"
#include "slideshow/compose_item.h"
#include "slideshow/mask_load.h"
#include "slideshow/placement.h"

namespace lf {

std::vector<uint8_t> ReadStoredItem(ByteSource& program, const ItemLocation& at, const CancelToken* cancel) {
  // A negative size or one above kMaxUncompressedSize throws before any byte is read.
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
  InflateStream(
      program, at.position, at.stored_size, at.uncompressed_size,
      [&](std::span<const uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); }, cancel);
  return bytes;
}

Bitmap32 ReadMask(ByteSource& program, const Payload& payload, int32_t mask_index, const DecodeLimits& limits,
                  const CancelToken* cancel) {
  // An index outside the mask table gives the empty mask without reading anything.
  if (mask_index < 0 || static_cast<size_t>(mask_index) >= payload.masks.size()) return Bitmap32();
  const auto index = static_cast<size_t>(mask_index);
  const uint8_t format = payload.masks[index].mask_format;
  // Abandoned is no std::exception: it passes this guard.
  try {
    const std::vector<uint8_t> bytes = ReadStoredItem(program, payload.MaskLocation(index), cancel);
    DecodeOptions options;
    options.limits = limits;
    options.cancel = cancel;
    // The extension comes from the same name table that LoadMask uses, so format 1 decodes as .png
    // and any format from 2 on as .gif.
    const std::string ext = std::filesystem::path(MaskFileName(format)).extension().string();
    return MaskFromPicture(DecodePicture(bytes, ext, options), format);
  } catch (const std::exception&) {
    return Bitmap32();
  }
}

std::shared_ptr<const PreparedPicture> PrepareItem(ByteSource& program, const Payload& payload, size_t index,
                                                   const PrepareSettings& settings) {
  const MediaItem& item = payload.images.at(index);
  if (IsVideoExtension(item.ext)) throw DecodeError("a video clip is not a picture");
  // Refused before anything is read: the decoder would refuse it after.
  if (PictureFormatFromExtension(item.ext) == PictureFormat::kUnknown) {
    throw DecodeError("unsupported picture format");
  }
  const int32_t mode = EffectiveSizeMode(item.item_size_mode, settings.stretch);
  DecodeOptions options;
  options.limits = settings.limits;
  options.cancel = settings.cancel;
  if (!settings.full_size) SetDecodeHint(options, mode, settings.frame_width, settings.frame_height);

  CachedPicture whole;
  {
    // Inside this block the inflated bytes are freed once decoded, before the picture is fitted.
    const std::vector<uint8_t> bytes = ReadStoredItem(program, payload.ImageLocation(index), settings.cancel);
    whole = CachePicture(DecodePicture(bytes, item.ext, options));
  }
  ThrowIfCancelled(settings.cancel);
  auto prepared = std::make_shared<PreparedPicture>();
  if (settings.full_size) {
    prepared->picture = std::move(whole);
  } else {
    prepared->picture = FitToPlacement(whole, mode, settings.frame_width, settings.frame_height, settings.cancel);
  }
  // A negative index means no mask and leaves the optional empty; a mask that fails to load
  // becomes an empty bitmap, which hides the picture.
  if (item.mask_index >= 0) {
    Bitmap32 mask = ReadMask(program, payload, item.mask_index, settings.limits, settings.cancel);
    prepared->mask = settings.full_size ? std::move(mask)
                                        : FitMaskToPlacement(mask, prepared->picture, mode, settings.frame_width,
                                                             settings.frame_height, settings.cancel);
  }
  return prepared;
}

}  // namespace lf
