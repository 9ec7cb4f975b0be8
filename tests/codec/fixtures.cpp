/*
 * Builds image files in memory for the codec tests, along with two made-up pictures to put in
 * them. BMP, DIB and ICO are written byte by byte with little-endian helpers. JPEG, PNG, GIF and
 * TIFF go through libjpeg, libpng, giflib and libtiff, with callbacks that append to, read from or
 * seek in a Bytes buffer. Palette formats need every pixel's colour to be in the given palette,
 * since IndexOf throws otherwise. WithPixelData keeps a written BMP's headers and swaps in other
 * pixel bytes.
 */
#include "codec/fixtures.h"

#include <algorithm>
#include <bit>
#include <cstdio>  // jpeglib.h needs FILE first
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace lf::test {
namespace {

// Low byte first, so 0x1234 is written as 34 12.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Overwrites four existing bytes, so b must already hold at+4 bytes.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The first entry with the same red, green and blue gives the index; alpha is ignored.
uint8_t IndexOf(const std::vector<Color32>& palette, Color32 c) {
  for (size_t i = 0; i < palette.size(); ++i) {
    if ((palette[i] & 0xFFFFFF) == (c & 0xFFFFFF)) return static_cast<uint8_t>(i);
  }
  throw std::logic_error("pixel colour missing from the palette");
}

// A channel cut to a mask's width and moved into place.
uint32_t Pack(uint32_t value8, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t most = mask >> shift;
  // Narrow masks scale with rounding. For 0xF800 the shift is 11 and most is 31, so 255 becomes 31
  // and 128 becomes (3968+127)/255 = 16. Masks of 8 bits or more multiply by most/255: a 10-bit
  // mask has most 1023 and factor 4, so 255 becomes 1020.
  const uint32_t v = most >= 255 ? value8 * (most / 255) : (value8 * most + 127) / 255;
  // The final and drops any bits that spill past the mask.
  return (v << shift) & mask;
}

// One row of RLE8 or RLE4 codes: runs of equal indexes, literal runs for
// stretches of three or more changing ones, then end of line.
void EncodeRleRow(const std::vector<uint8_t>& idx, bool four, Bytes& out) {
  const size_t n = idx.size();
  size_t x = 0;
  while (x < n) {
    size_t run = 1;
    while (x + run < n && run < 255 && idx[x + run] == idx[x]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(run));
      // For RLE4 the index fills both nibbles, so the run repeats the same value.
      out.push_back(four ? static_cast<uint8_t>(idx[x] << 4 | idx[x]) : idx[x]);
      x += run;
      continue;
    }
    size_t lit = 1;
    while (x + lit < n && lit < 254 && (x + lit + 1 >= n || idx[x + lit] != idx[x + lit + 1])) ++lit;
    if (lit < 3) {
      out.push_back(1);
      out.push_back(four ? static_cast<uint8_t>(idx[x] << 4 | idx[x]) : idx[x]);
      ++x;
      continue;
    }
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(lit));
    Bytes data;
    for (size_t i = 0; i < lit; ++i) {
      if (!four) {
        data.push_back(idx[x + i]);
      } else if (i % 2 == 0) {
        // For RLE4, two indexes share a byte, the first in the high nibble.
        data.push_back(static_cast<uint8_t>(idx[x + i] << 4));
      } else {
        data.back() |= idx[x + i];
      }
    }
    // Literal data is padded to an even length so that the next code starts on a 16-bit boundary.
    if (data.size() % 2) data.push_back(0);
    out.insert(out.end(), data.begin(), data.end());
    x += lit;
  }
  // 0 0 ends the line.
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

// Even rows step through the palette every 4 pixels, shifted by the row. Odd rows use (x*7+y*3)
// mod n, so row 1, x 2 gives 17 mod 16 = 1. Each pixel is a palette colour, including its alpha.
Bitmap32 PalettePicture(int32_t width, int32_t height, const std::vector<Color32>& palette) {
  Bitmap32 b(width, height);
  const auto n = static_cast<int32_t>(palette.size());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t i = y % 2 == 0 ? (x / 4 + y) % n : (x * 7 + y * 3) % n;
      b.SetPixel(x, y, palette[static_cast<size_t>(i)]);
    }
  }
  return b;
}

// Red rises across the width and green down the height, so x 32 of 64 gives red 127. Blue
// alternates between 40 and 200 in 64-pixel squares, plus (x^y)%16; alpha is always 255.
Bitmap32 PhotoPicture(int32_t width, int32_t height) {
  Bitmap32 b(width, height);
  for (int32_t y = 0; y < height; ++y) {
    Color32* row = b.row(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t r = static_cast<uint32_t>(int64_t{x} * 255 / width);
      const uint32_t g = static_cast<uint32_t>(int64_t{y} * 255 / height);
      const uint32_t bl = ((x / 64 + y / 64) % 2) ? 200 : 40;
      row[x] = Argb(255, r, g, (bl + (x ^ y) % 16) & 0xFF);
    }
  }
  return b;
}

// Rows go bottom-up unless spec.top_down. Each plain row is padded to the stride, while RLE rows
// are coded without padding. The size and pixel-offset fields are filled in only after the palette
// and pixels are known.
Bytes WriteBmp(const Bitmap32& picture, const BmpSpec& spec, const std::vector<Color32>& palette) {
  const int32_t w = picture.width(), h = picture.height();
  const bool core = spec.header_size == 12;
  const bool rle = spec.compression == 1 || spec.compression == 2;
  std::array<uint32_t, 4> masks = spec.masks;
  // Uncompressed 16-bit pixels use 5-5-5 masks, whatever spec.masks holds.
  if (spec.compression == 0 && spec.bits == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};

  Bytes pixels;
  // Rows are padded to 4 bytes: 13 pixels at 4 bits is 52 bits, so (52+31)/32*4 = 8 bytes.
  const size_t stride = (size_t(w) * spec.bits + 31) / 32 * 4;
  for (int32_t r = 0; r < h; ++r) {
    const Color32* src = picture.row(spec.top_down ? r : h - 1 - r);
    std::vector<uint8_t> idx;
    if (spec.bits <= 8) {
      for (int32_t x = 0; x < w; ++x) idx.push_back(IndexOf(palette, src[x]));
    }
    if (rle) {
      EncodeRleRow(idx, spec.compression == 2, pixels);
      continue;
    }
    Bytes row(stride, 0);
    for (int32_t x = 0; x < w; ++x) {
      const Color32 c = src[x];
      switch (spec.bits) {
        // At 1 bit the leftmost pixel takes the top bit; at 4 bits even x takes the high nibble.
        case 1: row[x / 8] |= static_cast<uint8_t>(idx[x] << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>(idx[x] << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = idx[x]; break;
        case 24:
          row[3 * x] = BlueOf(c), row[3 * x + 1] = GreenOf(c), row[3 * x + 2] = RedOf(c);
          break;
        default: {
          uint32_t v;
          // Uncompressed 32 bits stores the Color32 whole, low byte first, as B G R A. The other
          // 16- and 32-bit cases pack each channel through its mask.
          if (spec.bits == 32 && spec.compression == 0) {
            v = c;
          } else {
            v = Pack(RedOf(c), masks[0]) | Pack(GreenOf(c), masks[1]) | Pack(BlueOf(c), masks[2]) |
                Pack(AlphaOf(c), masks[3]);
          }
          for (int i = 0; i < spec.bits / 8; ++i) row[spec.bits / 8 * x + i] = uint8_t(v >> 8 * i);
        }
      }
    }
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  if (rle) {
    // 0 1 ends the bitmap after the last row's end-of-line code.
    pixels.push_back(0);
    pixels.push_back(1);
  }

  // The file header is the signature, the file size, two reserved 16-bit zeros and the pixel
  // offset.
  Bytes out = {'B', 'M'};
  Put32(out, 0);  // file size, set below
  Put32(out, 0);
  Put32(out, 0);  // pixel offset, set below
  // The 12-byte core header has 16-bit width and height and no compression field; its palette
  // entries are 3 bytes each.
  if (core) {
    Put32(out, 12);
    Put16(out, static_cast<uint32_t>(w));
    Put16(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, spec.bits);
  } else {
    Put32(out, spec.header_size);
    Put32(out, static_cast<uint32_t>(w));
    // A negative height marks top-down rows.
    Put32(out, static_cast<uint32_t>(spec.top_down ? -h : h));
    Put16(out, 1);
    Put16(out, spec.bits);
    Put32(out, spec.compression);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    // 2835 pixels per metre is about 72 dpi.
    Put32(out, 2835);
    Put32(out, 2835);
    // The count of colours used; it is 0 for the direct-colour depths.
    Put32(out, spec.bits <= 8 ? static_cast<uint32_t>(palette.size()) : 0);
    Put32(out, 0);
    const bool fields = spec.compression == 3;
    // A v4 or v5 header holds all four masks (zero unless bit fields), then a colour space tag. It
    // is then padded with zeros to the declared 108 or 124 bytes. A 40-byte header with bit fields
    // is followed by the three colour masks.
    if (spec.header_size > 40) {
      for (uint32_t m : masks) Put32(out, fields ? m : 0);
      Put32(out, 0x73524742);  // 'sRGB'
      out.resize(14 + spec.header_size, 0);
    } else if (fields) {
      for (int i = 0; i < 3; ++i) Put32(out, masks[size_t(i)]);
    }
  }
  if (spec.bits <= 8) {
    for (Color32 c : palette) {
      out.push_back(static_cast<uint8_t>(BlueOf(c)));
      out.push_back(static_cast<uint8_t>(GreenOf(c)));
      out.push_back(static_cast<uint8_t>(RedOf(c)));
      if (!core) out.push_back(0);
    }
  }
  // The pixel offset is the end of the headers and palette; the total size is written once the
  // pixels are appended.
  Set32(out, 10, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), pixels.begin(), pixels.end());
  Set32(out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

// The header height is twice the picture height because the colour rows are followed by a 1-bit
// AND mask. Both are bottom-up, and the four zeros are compression, image size and resolution.
// Palette entries are written as Color32 with alpha cleared, so B G R 0. Only 8, 24 and 32 bits
// fill the pixel rows.
Bytes WriteIconDib(const Bitmap32& picture, uint16_t bits, const std::vector<Color32>& palette) {
  const int32_t w = picture.width(), h = picture.height();
  Bytes out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(2 * h));
  Put16(out, 1);
  Put16(out, bits);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  Put32(out, bits <= 8 ? static_cast<uint32_t>(palette.size()) : 0);
  Put32(out, 0);
  if (bits <= 8) {
    for (Color32 c : palette) Put32(out, c & 0xFFFFFF);
  }
  const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  for (int32_t y = h - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    for (int32_t x = 0; x < w; ++x) {
      const Color32 c = picture.GetPixel(x, y);
      if (bits == 8) row[x] = IndexOf(palette, c);
      if (bits == 24) row[3 * x] = BlueOf(c), row[3 * x + 1] = GreenOf(c), row[3 * x + 2] = RedOf(c);
      // Copies the Color32 in host byte order, which is B G R A on a little-endian machine.
      if (bits == 32) std::memcpy(&row[4 * size_t(x)], &c, 4);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  // A mask row is 1 bit per pixel padded to 4 bytes, so width 20 takes 4 bytes. A bit is set, high
  // bit first, wherever alpha is 0.
  const size_t mask_stride = (size_t(w) + 31) / 32 * 4;
  for (int32_t y = h - 1; y >= 0; --y) {
    Bytes row(mask_stride, 0);
    for (int32_t x = 0; x < w; ++x) {
      if (AlphaOf(picture.GetPixel(x, y)) == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The 6-byte header is reserved 0, type 1 and the count. Then comes one 16-byte entry per image,
// then the image data in the same order. Data starts after the entries, so three images start at
// 6+48 = 54. A size of 256 or more is stored as 0.
Bytes WriteIco(const std::vector<IconImage>& images) {
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(images.size()));
  size_t offset = 6 + 16 * images.size();
  for (const IconImage& i : images) {
    out.push_back(static_cast<uint8_t>(i.width >= 256 ? 0 : i.width));
    out.push_back(static_cast<uint8_t>(i.height >= 256 ? 0 : i.height));
    // The colour count and reserved byte are 0, and the planes field is 1.
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, i.bits);
    Put32(out, static_cast<uint32_t>(i.data.size()));
    Put32(out, static_cast<uint32_t>(offset));
    offset += i.data.size();
  }
  for (const IconImage& i : images) out.insert(out.end(), i.data.begin(), i.data.end());
  return out;
}

// Compresses into a buffer that jpeg_mem_dest allocates; it is copied out and freed after the
// compressor is destroyed. Grey takes only the green channel. CMYK puts k = max(r, g, b) in the
// fourth byte and scales the others by 255/k, so (200, 100, 0) becomes 255, 127, 0, 200.
Bytes EncodeJpeg(const Bitmap32& picture, int quality, bool progressive, JpegKind kind) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width());
  cinfo.image_height = static_cast<JDIMENSION>(picture.height());
  cinfo.input_components = kind == JpegKind::kGrey ? 1 : kind == JpegKind::kCmyk ? 4 : 3;
  cinfo.in_color_space = kind == JpegKind::kGrey ? JCS_GRAYSCALE : kind == JpegKind::kCmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Four bytes per pixel fits the widest kind; the buffer is reused for each scanline.
  std::vector<uint8_t> row(size_t(picture.width()) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const Color32* src = picture.row(static_cast<int32_t>(cinfo.next_scanline));
    for (int32_t x = 0; x < picture.width(); ++x) {
      const uint32_t r = RedOf(src[x]), g = GreenOf(src[x]), b = BlueOf(src[x]);
      if (kind == JpegKind::kGrey) {
        row[x] = static_cast<uint8_t>(g);
      } else if (kind == JpegKind::kRgb) {
        row[3 * x] = uint8_t(r), row[3 * x + 1] = uint8_t(g), row[3 * x + 2] = uint8_t(b);
      } else {
        const uint32_t k = std::max({r, g, b});
        uint8_t* p = &row[4 * size_t(x)];
        p[0] = uint8_t(k ? r * 255 / k : 0), p[1] = uint8_t(k ? g * 255 / k : 0);
        p[2] = uint8_t(k ? b * 255 / k : 0), p[3] = uint8_t(k);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

namespace {

// libpng hands each chunk of output here; the io pointer is the Bytes given to png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

// Samples per pixel; a palette index counts as one.
int PngChannels(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

}  // namespace

// samples is row-major with PngChannels samples per pixel, one uint16 each at any depth, and must
// hold width*height*channels. Palette alpha takes the place of a transparent colour when both are
// set. png_write_image receives full rows and does any Adam7 interlacing itself.
Bytes EncodePng(int32_t width, int32_t height, const std::vector<uint16_t>& samples,
                const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), spec.bit_depth, spec.colour_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  for (Color32 c : spec.palette) {
    plte.push_back({uint8_t(RedOf(c)), uint8_t(GreenOf(c)), uint8_t(BlueOf(c))});
  }
  if (!plte.empty()) png_set_PLTE(png, info, plte.data(), int(plte.size()));
  png_color_16 trns{};
  trns.gray = spec.trns_grey, trns.red = spec.trns_red, trns.green = spec.trns_green,
  trns.blue = spec.trns_blue;
  if (!spec.palette_alpha.empty()) {
    png_set_tRNS(png, info, spec.palette_alpha.data(), int(spec.palette_alpha.size()), nullptr);
  } else if (spec.transparent_colour) {
    png_set_tRNS(png, info, nullptr, 0, &trns);
  }
  png_write_info(png, info);

  const int channels = PngChannels(spec.colour_type);
  // Width 5 RGB at 8 bits gives 15 bytes; width 5 grey at 1 bit gives (5+7)/8 = 1.
  const size_t row_bytes = (size_t(width) * channels * spec.bit_depth + 7) / 8;
  std::vector<Bytes> rows(size_t(height), Bytes(row_bytes, 0));
  size_t s = 0;
  for (auto& row : rows) {
    for (size_t i = 0; i < size_t(width) * channels; ++i, ++s) {
      const uint16_t v = samples[s];
      if (spec.bit_depth == 16) {
        // 16-bit samples are stored high byte first, as PNG requires.
        row[2 * i] = uint8_t(v >> 8), row[2 * i + 1] = uint8_t(v);
      } else if (spec.bit_depth == 8) {
        row[i] = uint8_t(v);
      } else {
        const size_t bit = i * spec.bit_depth;
        // Depths below 8 pack from the high bit: a 2-bit sample at i 1 shifts by 8-2-2 = 4.
        row[bit / 8] |= uint8_t(v << (8 - spec.bit_depth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes EncodePng(const Bitmap32& picture, bool with_alpha) {
  PngSpec spec;
  spec.colour_type = with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  std::vector<uint16_t> samples;
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      const Color32 c = picture.GetPixel(x, y);
      samples.insert(samples.end(), {uint16_t(RedOf(c)), uint16_t(GreenOf(c)), uint16_t(BlueOf(c))});
      if (with_alpha) samples.push_back(uint16_t(AlphaOf(c)));
    }
  }
  return EncodePng(picture.width(), picture.height(), samples, spec);
}

namespace {

// Output callback for giflib; UserData is the Bytes given to EGifOpen, and returning n reports
// every byte as taken.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

}  // namespace

// The screen has colour resolution 8 and background 0, and the colour map is global unless
// local_map. When transparent is 0 or more, a 4-byte graphics control block has flag 1 and the
// index in its last byte. second_frame adds a full-screen image of index 1.
Bytes EncodeGif(const GifSpec& spec, const std::vector<uint8_t>& indexes) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  std::vector<GifColorType> colours;
  for (Color32 c : spec.colours) {
    colours.push_back({uint8_t(RedOf(c)), uint8_t(GreenOf(c)), uint8_t(BlueOf(c))});
  }
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, spec.screen_width, spec.screen_height, 8, 0,
                    spec.local_map ? nullptr : map);
  if (spec.transparent >= 0) {
    const GifByteType gce[4] = {1, 0, 0, GifByteType(spec.transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlaced,
                   spec.local_map ? map : nullptr);
  std::vector<int32_t> order;
  if (spec.interlaced) {
    // Interlaced rows go in GIF's four passes: every 8th from 0, every 8th from 4, every 4th from
    // 2, then every 2nd from 1. Height 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (int32_t start : {0, 4, 2, 1}) {
      for (int32_t y = start; y < spec.height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2) {
        order.push_back(y);
      }
    }
  } else {
    for (int32_t y = 0; y < spec.height; ++y) order.push_back(y);
  }
  for (int32_t y : order) {
    // indexes is row-major with spec.width per row, so it must hold width*height entries.
    std::vector<GifPixelType> line(indexes.begin() + size_t(y) * spec.width,
                                   indexes.begin() + size_t(y + 1) * spec.width);
    EGifPutLine(gif, line.data(), spec.width);
  }
  if (spec.second_frame) {
    EGifPutImageDesc(gif, 0, 0, spec.screen_width, spec.screen_height, false,
                     spec.local_map ? map : nullptr);
    std::vector<GifPixelType> line(size_t(spec.screen_width), 1);
    for (int32_t y = 0; y < spec.screen_height; ++y) EGifPutLine(gif, line.data(), spec.screen_width);
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
  return out;
}

namespace {

// Acts as the file libtiff writes, a byte buffer with a current position. libtiff may seek back
// and rewrite, so writes overwrite in place and grow the buffer when needed.
struct TiffOut {
  Bytes bytes;
  uint64_t pos = 0;
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* t = static_cast<TiffOut*>(h);
  // Reading at or past the end returns 0 bytes.
  if (t->pos >= t->bytes.size()) return 0;
  const size_t k = std::min<size_t>(size_t(n), t->bytes.size() - t->pos);
  std::memcpy(buf, t->bytes.data() + t->pos, k);
  t->pos += k;
  return tmsize_t(k);
}
tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* t = static_cast<TiffOut*>(h);
  // A write past the end first grows the buffer; bytes in any gap left by a seek become zero.
  if (t->bytes.size() < t->pos + size_t(n)) t->bytes.resize(t->pos + size_t(n));
  std::memcpy(t->bytes.data() + t->pos, buf, size_t(n));
  t->pos += uint64_t(n);
  return n;
}
// Seeking may pass the end; the new position is returned.
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* t = static_cast<TiffOut*>(h);
  if (whence == SEEK_SET) t->pos = off;
  if (whence == SEEK_CUR) t->pos += off;
  if (whence == SEEK_END) t->pos = t->bytes.size() + off;
  return t->pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffOut*>(h)->bytes.size(); }
// Returning 0 reports that the data is not mapped.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

}  // namespace

// samples is row-major and contiguous, row_bytes per row. A palette becomes a colour map of 2^bits
// entries, widened from 8 to 16 bits by *257 (255 gives 65535), with missing entries black. Tiled
// files use 16x16 tiles whose edge parts are zero-filled, and need whole bytes per pixel; strip
// files hold 3 rows per strip, so 48 rows make 16 strips.
Bytes EncodeTiff(int32_t width, int32_t height, const std::vector<uint8_t>& samples,
                 const TiffSpec& spec) {
  TiffOut out;
  TIFF* tif = TIFFClientOpen("fixture", "w", &out, TiffRead, TiffWrite, TiffSeek, TiffClose,
                             TiffSize, TiffMap, TiffUnmap);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (spec.unassociated_alpha) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  std::vector<uint16_t> red, green, blue;
  if (!spec.palette.empty()) {
    for (size_t i = 0; i < (size_t(1) << spec.bits); ++i) {
      const Color32 c = i < spec.palette.size() ? spec.palette[i] : 0;
      red.push_back(uint16_t(RedOf(c) * 257));
      green.push_back(uint16_t(GreenOf(c) * 257));
      blue.push_back(uint16_t(BlueOf(c) * 257));
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  const size_t row_bytes = (size_t(width) * spec.samples * spec.bits + 7) / 8;
  if (spec.tiled) {
    constexpr uint32_t kTile = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    const size_t bpp = size_t(spec.samples) * spec.bits / 8;
    Bytes tile(kTile * kTile * bpp);
    for (uint32_t ty = 0; ty < uint32_t(height); ty += kTile) {
      for (uint32_t tx = 0; tx < uint32_t(width); tx += kTile) {
        std::fill(tile.begin(), tile.end(), 0);
        for (uint32_t y = 0; y < kTile && ty + y < uint32_t(height); ++y) {
          for (uint32_t x = 0; x < kTile && tx + x < uint32_t(width); ++x) {
            std::memcpy(&tile[(y * kTile + x) * bpp], &samples[(ty + y) * row_bytes + (tx + x) * bpp], bpp);
          }
        }
        TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
      }
    }
  } else {
    // Scanlines go in order from row 0, each in its own buffer.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 3u);
    Bytes row(row_bytes);
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(row.data(), &samples[size_t(y) * row_bytes], row_bytes);
      TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
  }
  TIFFClose(tif);
  return out.bytes;
}

// Reads the pixel offset from bytes 10 to 13, cuts the file there, appends the new bytes and
// rewrites the file size at byte 2. Other header fields, such as the image size, keep their old
// values.
Bytes WithPixelData(Bytes bmp, const Bytes& pixels) {
  const uint32_t offset = uint32_t(bmp[10]) | uint32_t(bmp[11]) << 8 | uint32_t(bmp[12]) << 16 |
                          uint32_t(bmp[13]) << 24;
  bmp.resize(offset);
  bmp.insert(bmp.end(), pixels.begin(), pixels.end());
  Set32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  return bmp;
}

}  // namespace lf::test
