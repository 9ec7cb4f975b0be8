/*
 * Turns a payload mask into the bitmap the blend uses: LoadMask checks the index, extracts the
 * stored mask to a temporary file named by its format, decodes it with LoadPicture, converts it by
 * format through MaskFromPicture and then deletes the file.
 */
#include "slideshow/mask_load.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <system_error>

#include "payload/extract.h"

namespace lf {

namespace {
// By mask format; every format past the last is GIF.
constexpr const char* kMaskFileNames[] = {"SSMASK.bmp", "SSMASK.png", "SSMASK.gif"};
}  // namespace

const char* MaskFileName(uint8_t mask_format) {
  // Formats past the table are clamped to its last entry: format 7 gives index 2, GIF.
  return kMaskFileNames[std::min<size_t>(mask_format, std::size(kMaskFileNames) - 1)];
}

Bitmap32 MaskFromPicture(const Picture& picture, uint8_t mask_format) {
  if (mask_format == 0) return picture.bitmap;
  Bitmap32 mask(picture.bitmap.width(), picture.bitmap.height());
  DrawPicture(picture, mask, 0, 0);
  mask.SetAlphaOpaque();
  return mask;
}

Bitmap32 LoadMask(const std::filesystem::path& saver, const Payload& payload, int32_t mask_index,
                  const TempFolder& temp) {
  if (mask_index < 0 || static_cast<size_t>(mask_index) >= payload.masks.size()) return Bitmap32();
  const auto index = static_cast<size_t>(mask_index);
  const uint8_t format = payload.masks[index].mask_format;
  const std::filesystem::path file = temp / MaskFileName(format);
  Bitmap32 mask;
  try {
    const ItemLocation where = payload.MaskLocation(index);
    ExtractItem(saver, file, true, where.position, where.stored_size, where.uncompressed_size);
    mask = MaskFromPicture(LoadPicture(file), format);
  } catch (const std::exception&) {
    // A failure at any step leaves an empty mask, not a partial one.
    mask.Clear();
  }
  // The error_code overload keeps removal from throwing, even when extraction never created the
  // file.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return mask;
}

}  // namespace lf
