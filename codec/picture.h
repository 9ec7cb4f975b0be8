#pragma once
// The picture loader: decodes a picture file into a Bitmap32, choosing the
// decoder by the file's extension.
//
// Every decoder treats its input as hostile: sizes are checked from the
// header before anything is allocated, the libraries run with memory and
// work limits, and any damage ends in a DecodeError (never a crash, a hang
// or an unbounded allocation). A decode given a cancel token can be
// abandoned from another thread: it ends with Abandoned (not a DecodeError)
// at its next check point, between rows, scans or strips.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/cancel.h"
#include "gfx/bitmap32.h"

namespace lf {

// The one error every decoder raises for a file it cannot or will not read.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PictureFormat { kUnknown, kBmp, kIco, kJpeg, kPng, kGif, kTiff, kMetafile };

// The decoder for an extension such as ".JPG" (a leading dot is optional,
// letter case does not matter). Only these load: bmp dib rle ico wmf emf jpg
// jpeg jpe jfif tif tiff fax png gif. Anything else is kUnknown.
PictureFormat PictureFormatFromExtension(std::string_view extension);

// What the alpha byte of a decoded picture holds.
enum class PictureAlpha {
  kOpaque,        // every alpha byte is 255 (JPEG, BMP below 32 bits, PNG without alpha...)
  kTransparency,  // straight (not premultiplied) alpha: PNG/TIFF alpha, GIF and ICO transparency
  kStored,        // a 32-bit BMP's fourth byte as stored; plain drawing ignores it,
                  // a BMP mask keeps it as its alpha
};

struct DecodeLimits {
  int32_t max_side = kMaxBitmapSide;
  int64_t max_pixels = kMaxBitmapPixels;
  // Working memory a library may take beyond the output bitmap (libjpeg's
  // coefficient buffers, libtiff's single allocations, libpng's chunks).
  int64_t max_work_bytes = int64_t{512} * 1024 * 1024;
  // A progressive JPEG with more scans than this is refused.
  int32_t max_jpeg_scans = 100;
  // Picture files larger than this are not read into memory.
  int64_t max_file_bytes = int64_t{1} << 30;
};

struct DecodeOptions {
  // The size the picture will be drawn at, 0 × 0 for none. A JPEG much larger
  // than this is decoded at 1/2, 1/4 or 1/8 scale, never below it in either
  // direction. Other formats decode at full size.
  int32_t target_width = 0;
  int32_t target_height = 0;
  DecodeLimits limits;
  // When set and cancelled, the decode is abandoned (Abandoned is thrown).
  const CancelToken* cancel = nullptr;
  // TIFF: leave the pixels in the order the file stores them and report the
  // file's orientation in Picture::orientation (the `lumaframer` command
  // turns such pictures itself; the player lets the decoder turn them).
  bool keep_stored_orientation = false;
};

struct Picture {
  // The picture's size in its file. Placement uses this size even when the
  // bitmap was decoded at a reduced scale.
  int32_t width = 0;
  int32_t height = 0;
  // The pixels: width × height, or smaller when a size hint reduced a JPEG.
  Bitmap32 bitmap;
  PictureAlpha alpha = PictureAlpha::kOpaque;
  PictureFormat format = PictureFormat::kUnknown;
  // How the bitmap must be turned to stand upright (1 to 8, as the TIFF and
  // EXIF orientation tag); 1 unless keep_stored_orientation was asked for.
  int orientation = 1;
};

// Decodes a whole file held in memory; `extension` picks the decoder.
// Throws DecodeError, or Abandoned when options.cancel was cancelled.
Picture DecodePicture(std::span<const uint8_t> data, std::string_view extension,
                      const DecodeOptions& options = {});

// Reads and decodes a file; its extension picks the decoder. A file that
// cannot be read raises DecodeError as well.
Picture LoadPicture(const std::filesystem::path& file, const DecodeOptions& options = {});

// The loader's own drawing of a picture onto a bitmap with its top-left at
// (x, y), clipped: opaque pictures and kStored ones are copied with alpha 255;
// a picture with transparency is blended over what is there by its alpha
// (fully transparent pixels leave the target untouched).
void DrawPicture(const Picture& picture, Bitmap32& target, int32_t x, int32_t y);

}  // namespace lf
