#pragma once
// Picture files written by the tests: a small BMP writer of our own for
// every depth and compression, and the other formats through their own
// libraries, all into memory.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf::test {

using Bytes = std::vector<uint8_t>;

// A picture whose pixels are all taken from `palette`, in runs and in
// stretches of changing colours (so that RLE writes both kinds).
Bitmap32 PalettePicture(int32_t width, int32_t height, const std::vector<Color32>& palette);

// Smooth gradients with a few sharp edges: compresses like a photograph.
Bitmap32 PhotoPicture(int32_t width, int32_t height);

struct BmpSpec {
  BmpSpec(uint16_t bits_, uint32_t compression_ = 0, bool top_down_ = false,
          uint32_t header_size_ = 40, std::array<uint32_t, 4> masks_ = {})
      : bits(bits_), compression(compression_), top_down(top_down_),
        header_size(header_size_), masks(masks_) {}
  uint16_t bits = 24;
  uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool top_down = false;
  uint32_t header_size = 40;  // 12 (OS/2 core), 40, 108 (v4), 124 (v5)
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha for bit fields
};

// Pixels of indexed depths must come from `palette`; 16-bit and bit-field
// pixels are cut to the masks' widths; 32-bit pixels store their alpha.
Bytes WriteBmp(const Bitmap32& picture, const BmpSpec& spec,
               const std::vector<Color32>& palette = {});

// The BMP file with its pixel data replaced (for hand-written RLE codes).
Bytes WithPixelData(Bytes bmp, const Bytes& pixels);

// An icon file from images that are each a DIB (with AND mask) or a PNG.
struct IconImage {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  Bytes data;
};
Bytes WriteIco(const std::vector<IconImage>& images);
// The DIB of an icon image: pixels and an AND mask from their alpha (0 is
// transparent). 32-bit images keep their alpha as well.
Bytes WriteIconDib(const Bitmap32& picture, uint16_t bits, const std::vector<Color32>& palette);

enum class JpegKind { kRgb, kGrey, kCmyk };
// CMYK is written as Adobe's writers do: inverted inks.
Bytes EncodeJpeg(const Bitmap32& picture, int quality, bool progressive,
                 JpegKind kind = JpegKind::kRgb);

struct PngSpec {
  int colour_type = 6;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<Color32> palette;       // for colour type 3
  std::vector<uint8_t> palette_alpha;  // tRNS of a palette picture
  bool transparent_colour = false;    // tRNS of a grey or RGB picture
  uint16_t trns_grey = 0;
  uint16_t trns_red = 0, trns_green = 0, trns_blue = 0;
};
// `samples` holds each pixel's channel values (1 to 4 per pixel, in PNG's
// order) at the bit depth the fixture names.
Bytes EncodePng(int32_t width, int32_t height, const std::vector<uint16_t>& samples,
                const PngSpec& spec);
// An 8-bit RGBA (or RGB when opaque) PNG of a picture.
Bytes EncodePng(const Bitmap32& picture, bool with_alpha);

struct GifSpec {
  GifSpec(int32_t screen_width_, int32_t screen_height_, int32_t left_, int32_t top_,
          int32_t width_, int32_t height_, std::vector<Color32> colours_, bool local_map_ = false,
          int transparent_ = -1, bool interlaced_ = false, bool second_frame_ = false)
      : screen_width(screen_width_), screen_height(screen_height_), left(left_), top(top_),
        width(width_), height(height_), colours(std::move(colours_)), local_map(local_map_),
        transparent(transparent_), interlaced(interlaced_), second_frame(second_frame_) {}
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;  // the first frame
  std::vector<Color32> colours;                      // 2, 4, ..., 256 entries
  bool local_map = false;
  int transparent = -1;
  bool interlaced = false;
  bool second_frame = false;  // a second, different frame after the first
};
Bytes EncodeGif(const GifSpec& spec, const std::vector<uint8_t>& indexes);

struct TiffSpec {
  TiffSpec(int compression_, int photometric_, int bits_, int samples_,
           bool unassociated_alpha_ = false, bool tiled_ = false,
           std::vector<Color32> palette_ = {})
      : compression(compression_), photometric(photometric_), bits(bits_), samples(samples_),
        unassociated_alpha(unassociated_alpha_), tiled(tiled_), palette(std::move(palette_)) {}
  int compression = 1;   // COMPRESSION_*
  int photometric = 2;   // PHOTOMETRIC_*
  int bits = 8;
  int samples = 3;
  bool unassociated_alpha = false;
  bool tiled = false;
  std::vector<Color32> palette;  // for PHOTOMETRIC_PALETTE
};
// Samples are 8-bit (or packed 1-bit for bilevel) rows, in the layout the fixture names.
Bytes EncodeTiff(int32_t width, int32_t height, const std::vector<uint8_t>& samples,
                 const TiffSpec& spec);

}  // namespace lf::test
