/*
 * Parses a DIB header into a DibHeader. The stored header size selects one of three layouts, and
 * width, height, depth, compression and palette count are read from it. Bit-field masks are then
 * read or defaulted and checked, and the depth and compression pair is validated. The height is
 * halved for icons and flipped for top-down rows. Finally the palette's place and length are
 * fixed, so that end marks the first byte the pixels may use.
 */
#include <bit>
#include <string>

#include "codec/dib.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "BMP";

enum class HeaderKind { kCore, kOs2, kWindows };

struct HeaderSize {
  uint32_t size;
  HeaderKind kind;
};

// The header sizes in use: the old OS/2 core header, OS/2 2.x (full and
// short), BITMAPINFOHEADER and its v2, v3, v4 and v5 successors.
constexpr HeaderSize kHeaderSizes[] = {
    {12, HeaderKind::kCore},    {16, HeaderKind::kOs2},     {64, HeaderKind::kOs2},
    {40, HeaderKind::kWindows}, {52, HeaderKind::kWindows}, {56, HeaderKind::kWindows},
    {108, HeaderKind::kWindows}, {124, HeaderKind::kWindows},
};

// A zero mask yields an empty channel; the caller refuses that for red, green and blue but allows
// it for alpha. Shifting the mask down leaves its run of ones at bit 0, and run & (run + 1) is
// zero only for a solid run. For 0x3E0, shift is 5 and run is 0x1F, and 0x1F & 0x20 is 0, so it
// passes. For 0x5, run is 0x5, and 0x5 & 0x6 is 4, so it fails.
ChannelMask MakeChannel(uint32_t mask, uint16_t bit_count) {
  ChannelMask c;
  if (mask == 0) return c;
  if (bit_count == 16 && mask > 0xFFFF) Fail(kFormat, "bit-field mask wider than the pixel");
  c.mask = mask;
  c.shift = std::countr_zero(mask);
  c.bits = std::popcount(mask);
  const uint32_t run = mask >> c.shift;
  if ((run & (run + 1)) != 0) Fail(kFormat, "bit-field mask is not contiguous");
  return c;
}

// Here bit_fields means masks given by the file, so only 16 and 32 bits qualify. Any other
// compression value, including the OS/2 values 3 and 4 reaching here without masks, is refused.
bool ValidDepth(uint32_t compression, uint16_t bits, bool bit_fields) {
  if (bit_fields) return bits == 16 || bits == 32;
  switch (compression) {
    case kBiRgb:
      return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kBiRle8:
      return bits == 8;
    case kBiRle4:
      return bits == 4;
    default:
      return false;
  }
}

}  // namespace

DibHeader ParseDibHeader(const ByteReader& in, uint64_t offset, bool icon,
                         const DecodeLimits& limits, uint64_t pixel_offset) {
  DibHeader h;
  h.header_size = in.U32(offset);
  HeaderKind kind{};
  bool known = false;
  for (const HeaderSize& s : kHeaderSizes) {
    if (s.size == h.header_size) {
      kind = s.kind;
      known = true;
    }
  }
  if (!known) Fail(kFormat, "unsupported header size " + std::to_string(h.header_size));
  // Requiring the whole header up front makes a truncated header fail with one message before any
  // of its fields are read.
  in.Require(offset, h.header_size, "truncated header");

  int64_t width = 0;
  int64_t height = 0;
  uint32_t colours_used = 0;
  if (kind == HeaderKind::kCore) {
    // The core header stores unsigned 16-bit sides, so its rows are never top-down.
    width = in.U16(offset + 4);
    height = in.U16(offset + 6);
    h.bit_count = in.U16(offset + 10);
    h.palette_entry_bytes = 3;
  } else {
    // Later headers store signed sides. A negative height means top-down rows, handled below; a
    // negative width is refused by CheckPictureSize.
    width = in.I32(offset + 4);
    height = in.I32(offset + 8);
    h.bit_count = in.U16(offset + 14);
    // The 16-byte OS/2 header ends before the compression field, so it keeps kBiRgb and a
    // colours_used of 0.
    if (h.header_size >= 40) {
      h.compression = in.U32(offset + 16);
      colours_used = in.U32(offset + 32);
    }
  }

  // OS/2 2.x numbers Huffman and RLE24 as 3 and 4; neither is supported.
  uint64_t masks_after_header = 0;
  if (kind == HeaderKind::kWindows &&
      (h.compression == kBiBitFields || h.compression == kBiAlphaBitFields)) {
    h.bit_fields = true;
    // Only a 40-byte header keeps its masks outside itself, as 12 or 16 extra bytes that push the
    // palette back. From 52 bytes on the masks are inside the header, and from 56 bytes on the
    // header includes the alpha mask.
    const bool with_alpha = h.compression == kBiAlphaBitFields || h.header_size >= 56;
    uint64_t at = offset + 40;
    if (h.header_size == 40) masks_after_header = with_alpha ? 16 : 12;
    h.red = MakeChannel(in.U32(at), h.bit_count);
    h.green = MakeChannel(in.U32(at + 4), h.bit_count);
    h.blue = MakeChannel(in.U32(at + 8), h.bit_count);
    if (with_alpha) h.alpha = MakeChannel(in.U32(at + 12), h.bit_count);
    if (h.red.mask == 0 || h.green.mask == 0 || h.blue.mask == 0) {
      Fail(kFormat, "bit-field mask is zero");
    }
    const uint32_t r = h.red.mask, g = h.green.mask, b = h.blue.mask, a = h.alpha.mask;
    if ((r & g) || (r & b) || (g & b) || (a & (r | g | b))) {
      Fail(kFormat, "bit-field masks overlap");
    }
  } else if (h.compression == kBiRgb && h.bit_count == 16) {
    // 16-bit pixels without masks are 5-5-5.
    h.bit_fields = true;
    h.red = MakeChannel(0x7C00, 16);
    h.green = MakeChannel(0x03E0, 16);
    h.blue = MakeChannel(0x001F, 16);
  }
  // The implied 5-5-5 masks of 16-bit kBiRgb pixels are checked as plain RGB depths. Icons allow
  // no compression value but kBiRgb, so a bit-field icon fails here as well.
  if (!ValidDepth(h.compression, h.bit_count, h.bit_fields && h.compression != kBiRgb) ||
      (icon && h.compression != kBiRgb)) {
    Fail(kFormat, "unsupported combination of " + std::to_string(h.bit_count) +
                      " bits per pixel and compression " + std::to_string(h.compression));
  }

  if (icon) {
    // The stored height covers the picture and its AND mask.
    if (height < 0) Fail(kFormat, "icon bitmap stored top-down");
    // An odd stored height loses its extra row: for example, 65 becomes 32.
    height /= 2;
  }
  if (height < 0) {
    h.top_down = true;
    height = -height;
  }
  // The sides are checked only after the sign is settled. That way a height of -2147483648,
  // flipped to 2^31, is refused before the int32 casts below.
  CheckPictureSize(kFormat, width, height, limits);
  h.width = static_cast<int32_t>(width);
  h.height = static_cast<int32_t>(height);

  if (h.bit_count <= 8) {
    // One bit allows 2 entries and 8 bits allow 256; a colours_used of zero means the full 2^bits.
    const uint32_t most = 1u << h.bit_count;
    if (colours_used > most) Fail(kFormat, "palette larger than the bit depth allows");
    h.palette_size = colours_used != 0 ? colours_used : most;
  } else {
    // Deeper pixels may carry an optional palette that only moves the pixels.
    h.palette_size = colours_used;
  }
  h.palette_offset = offset + h.header_size + masks_after_header;
  // For example, with the palette at 54, pixels at 118 and 4-byte entries, room is 16, so an 8-bit
  // file claiming 256 entries keeps 16.
  if (pixel_offset > h.palette_offset) {
    const uint64_t room = (pixel_offset - h.palette_offset) / h.palette_entry_bytes;
    if (room < h.palette_size) h.palette_size = static_cast<uint32_t>(room);
  }
  h.end = h.palette_offset + uint64_t{h.palette_size} * h.palette_entry_bytes;
  // This bound covers every entry ReadPalette later reads through At without checks of its own.
  if (h.end > in.size()) Fail(kFormat, "palette past the end of the file");
  return h;
}

}  // namespace lf::codec
