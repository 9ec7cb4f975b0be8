#include <algorithm>
#include <array>
#include <string>

#include "codec/dib.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "BMP";

using Palette = std::array<Color32, 256>;

Palette ReadPalette(const ByteReader& in, const DibHeader& h) {
  Palette palette;
  // Indexes beyond a short palette come out black.
  palette.fill(kBlack32);
  const uint32_t count = std::min<uint32_t>(h.palette_size, 256);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = in.At(h.palette_offset + uint64_t{i} * h.palette_entry_bytes);
    palette[i] = Argb(255, p[2], p[1], p[0]);
  }
  return palette;
}

uint32_t Channel(uint32_t pixel, const ChannelMask& c) {
  const uint32_t v = (pixel & c.mask) >> c.shift;
  if (c.bits >= 8) return v >> (c.bits - 8);
  const uint32_t most = (1u << c.bits) - 1;
  return (v * 255 + most / 2) / most;
}

void ConvertRow(const DibHeader& h, const Palette& palette, const uint8_t* __restrict src,
                Color32* __restrict dst) {
  const int32_t w = h.width;
  if (h.bit_fields) {
    const bool wide = h.bit_count == 32;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = src + static_cast<ptrdiff_t>(x) * (wide ? 4 : 2);
      uint32_t v = p[0] | (uint32_t{p[1]} << 8);
      if (wide) v |= (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
      // Whatever the alpha mask says, the alpha byte is the fourth byte as
      // stored, which only 32-bit pixels have (a BMP mask takes it as is).
      const uint32_t a = wide ? p[3] : 255;
      dst[x] = Argb(a, Channel(v, h.red), Channel(v, h.green), Channel(v, h.blue));
    }
    return;
  }
  switch (h.bit_count) {
    case 1:
      for (int32_t x = 0; x < w; ++x) dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (int32_t x = 0; x < w; ++x) dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
      break;
    case 8:
      for (int32_t x = 0; x < w; ++x) dst[x] = palette[src[x]];
      break;
    case 24:
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = src + 3 * static_cast<ptrdiff_t>(x);
        dst[x] = Argb(255, p[2], p[1], p[0]);
      }
      break;
    default:  // 32 bits without masks: the fourth byte is kept as stored
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = src + 4 * static_cast<ptrdiff_t>(x);
        dst[x] = Argb(p[3], p[2], p[1], p[0]);
      }
      break;
  }
}

uint64_t RowStride(int32_t width, uint16_t bit_count) {
  return (uint64_t(width) * bit_count + 31) / 32 * 4;
}

int32_t OutputRow(const DibHeader& h, int64_t file_row) {
  return static_cast<int32_t>(h.top_down ? file_row : h.height - 1 - file_row);
}

void DecodeRows(const ByteReader& in, const DibHeader& h, uint64_t pixel_offset,
                const Palette& palette, Bitmap32& out, const CancelToken* cancel) {
  const uint64_t stride = RowStride(h.width, h.bit_count);
  // The last row may lack its padding; some writers stop at its last pixel.
  const uint64_t last_row = (uint64_t(h.width) * h.bit_count + 7) / 8;
  in.Require(pixel_offset, stride * uint64_t(h.height - 1) + last_row,
             "pixel data past the end of the file");
  for (int32_t r = 0; r < h.height; ++r) {
    ThrowIfCancelled(cancel);
    ConvertRow(h, palette, in.At(pixel_offset + stride * uint64_t(r)), out.row(OutputRow(h, r)));
  }
}

// RLE8 and RLE4: runs of one index (two alternating ones for RLE4), literal
// runs padded to a 16-bit boundary, and escapes for end of line, end of
// bitmap and a delta move. Pixels never written stay opaque black.
void DecodeRle(const ByteReader& in, const DibHeader& h, uint64_t pixel_offset,
               const Palette& palette, Bitmap32& out, const CancelToken* cancel) {
  out.Fill(kBlack32);
  const bool four = h.compression == kBiRle4;
  const uint64_t end = in.size();
  uint64_t pos = pixel_offset;
  int64_t x = 0;
  int64_t y = 0;  // file row
  auto check_run = [&](uint32_t n) {
    if (y >= h.height) Fail(kFormat, "RLE data past the end of the picture");
    if (x + n > h.width) Fail(kFormat, "RLE run past the end of a row");
  };
  // A file that stops without its end-of-bitmap escape keeps what it drew.
  while (end - pos >= 2) {
    const uint32_t count = in.At(pos)[0];
    const uint32_t code = in.At(pos)[1];
    pos += 2;
    if (count > 0) {
      check_run(count);
      Color32* row = out.row(OutputRow(h, y)) + x;
      for (uint32_t i = 0; i < count; ++i) {
        row[i] = palette[four ? ((i & 1) ? code & 15 : code >> 4) : code];
      }
      x += count;
      continue;
    }
    if (code == 0) {  // end of line
      ThrowIfCancelled(cancel);
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      return;
    } else if (code == 2) {  // delta
      ThrowIfCancelled(cancel);
      in.Require(pos, 2, "truncated RLE delta");
      x += in.At(pos)[0];
      y += in.At(pos)[1];
      pos += 2;
      if (x > h.width || y > h.height) Fail(kFormat, "RLE delta past the end of the picture");
    } else {  // literal run of `code` pixels
      const uint64_t bytes = four ? (code + 1) / 2 : code;
      in.Require(pos, bytes, "RLE data past the end of the file");
      check_run(code);
      const uint8_t* src = in.At(pos);
      Color32* row = out.row(OutputRow(h, y)) + x;
      for (uint32_t i = 0; i < code; ++i) {
        row[i] = palette[four ? ((i & 1) ? src[i / 2] & 15 : src[i / 2] >> 4) : src[i]];
      }
      x += code;
      pos += (bytes + 1) & ~uint64_t{1};
      pos = std::min(pos, end);
    }
  }
}

// An icon's AND mask: one bit per pixel, set where the icon is transparent.
// A 32-bit icon that carries alpha of its own needs no mask.
void ApplyIconMask(const ByteReader& in, const DibHeader& h, uint64_t pixel_offset,
                   Bitmap32& out, const CancelToken* cancel) {
  bool own_alpha = false;
  if (h.bit_count == 32 && !h.bit_fields) {
    for (int32_t y = 0; y < out.height() && !own_alpha; ++y) {
      const Color32* row = out.row(y);
      for (int32_t x = 0; x < out.width(); ++x) own_alpha |= AlphaOf(row[x]) != 0;
    }
  }
  if (own_alpha) return;
  const uint64_t mask_offset = pixel_offset + RowStride(h.width, h.bit_count) * uint64_t(h.height);
  const uint64_t stride = RowStride(h.width, 1);
  in.Require(mask_offset, stride * uint64_t(h.height), "icon mask past the end of the file");
  for (int32_t r = 0; r < h.height; ++r) {
    ThrowIfCancelled(cancel);
    const uint8_t* src = in.At(mask_offset + stride * uint64_t(r));
    Color32* row = out.row(OutputRow(h, r));
    for (int32_t x = 0; x < h.width; ++x) {
      const bool transparent = (src[x >> 3] >> (7 - (x & 7))) & 1;
      row[x] = transparent ? 0 : (row[x] | 0xFF000000u);
    }
  }
}

}  // namespace

Picture DecodeDibPixels(const ByteReader& in, const DibHeader& h, uint64_t pixel_offset,
                        bool icon, const CancelToken* cancel) {
  Picture picture;
  picture.width = h.width;
  picture.height = h.height;
  picture.bitmap.SetSize(h.width, h.height);
  const Palette palette = ReadPalette(in, h);
  if (h.compression == kBiRle8 || h.compression == kBiRle4) {
    DecodeRle(in, h, pixel_offset, palette, picture.bitmap, cancel);
  } else {
    DecodeRows(in, h, pixel_offset, palette, picture.bitmap, cancel);
  }
  if (icon) {
    ApplyIconMask(in, h, pixel_offset, picture.bitmap, cancel);
    picture.alpha = PictureAlpha::kTransparency;
  } else if (h.bit_count == 32) {
    picture.alpha = PictureAlpha::kStored;
  }
  return picture;
}

}  // namespace lf::codec
