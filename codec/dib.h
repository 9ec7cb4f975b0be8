#pragma once
// The device-independent bitmap inside BMP, DIB and RLE files and inside
// icons: its header and its pixels.

#include <cstdint>
#include <span>

#include "codec/byte_reader.h"
#include "codec/picture.h"

namespace lf::codec {

enum DibCompression : uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitFields = 3,
  kBiAlphaBitFields = 6,
};

// One colour channel of a bit-field pixel: a contiguous run of bits.
struct ChannelMask {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

struct DibHeader {
  uint32_t header_size = 0;
  int32_t width = 0;
  int32_t height = 0;  // rows of the picture; an icon's AND mask not counted
  bool top_down = false;
  uint16_t bit_count = 0;
  uint32_t compression = kBiRgb;
  bool bit_fields = false;  // pixels of 16 or 32 bits read through the masks below
  // The alpha mask is only checked against the others: a picture's alpha
  // byte is a 32-bit pixel's fourth byte as stored, whatever the masks say.
  ChannelMask red, green, blue, alpha;
  uint64_t palette_offset = 0;
  uint32_t palette_size = 0;         // entries stored in the file
  uint32_t palette_entry_bytes = 4;  // 3 after the old OS/2 core header
  uint64_t end = 0;                  // first byte after header, masks and palette
};

// Reads and validates the header at `offset`. For an icon the stored height
// covers the picture and its AND mask, and only uncompressed pixels occur.
// A known `pixel_offset` (non-zero) cuts a palette that would run into the
// pixels: old writers store fewer entries than the depth implies.
DibHeader ParseDibHeader(const ByteReader& in, uint64_t offset, bool icon,
                         const DecodeLimits& limits, uint64_t pixel_offset = 0);

// Decodes the pixels at `pixel_offset`. An icon's AND mask follows its
// pixels and turns into transparency. `cancel` is looked at between rows.
Picture DecodeDibPixels(const ByteReader& in, const DibHeader& header, uint64_t pixel_offset,
                        bool icon, const CancelToken* cancel);

}  // namespace lf::codec
