/*
 * Converts between 32-bit pixels and a packed display layout. The constructor checks the three
 * masks, derives each channel's shift and maximum, and fills per-channel tables of levels that are
 * already scaled and shifted. PackRows ORs three table entries per pixel and writes them with one
 * copy when the byte order is native. Pack, Unpack and UnpackRows compute each channel with Scale
 * instead.
 */
#include "gfx/pixel_packing.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lf {
namespace {

// Maps 0..from_max onto 0..to_max, rounding to nearest with halves up: 200 into a 5-bit channel
// gives (200 * 31 + 127) / 255 = 24. Capping a channel's max at 0xFFFF keeps level * to_max within
// 32 bits.
uint32_t Scale(uint32_t level, uint32_t from_max, uint32_t to_max) {
  return (level * to_max + from_max / 2) / from_max;
}

}  // namespace

PixelPacker::PixelPacker(const PixelLayout& layout) : layout_(layout) {
  if (layout.bytes_per_pixel < 2 || layout.bytes_per_pixel > 4) {
    throw std::invalid_argument("pixels of " + std::to_string(layout.bytes_per_pixel) + " bytes");
  }
  // Every bit the pixel's bytes can hold, computed in 64 bits so that four bytes shift by 32
  // without overflow.
  const uint64_t room = (uint64_t{1} << (8 * layout.bytes_per_pixel)) - 1;
  const auto channel = [room](uint32_t mask, const char* name) {
    Channel c;
    c.shift = mask == 0 ? 0 : std::countr_zero(mask);
    c.max = mask >> c.shift;
    // max & (max + 1) is zero only for a single run of ones: 0x7E0 gives shift 5 and max 0x3F and
    // passes, while 0x5 gives 5 & 6 = 4 and is rejected.
    if (mask == 0 || (c.max & (c.max + 1)) != 0 || c.max > 0xFFFF || mask > room) {
      throw std::invalid_argument(std::string("unusable ") + name + " mask");
    }
    return c;
  };
  red_ = channel(layout.red_mask, "red");
  green_ = channel(layout.green_mask, "green");
  blue_ = channel(layout.blue_mask, "blue");
  if ((layout.red_mask & layout.green_mask) != 0 || (layout.red_mask & layout.blue_mask) != 0 ||
      (layout.green_mask & layout.blue_mask) != 0) {
    throw std::invalid_argument("overlapping colour masks");
  }
  // Each entry equals what Pack computes for that channel, so PackRows matches Pack using only
  // three lookups.
  for (uint32_t level = 0; level < 256; ++level) {
    red_table_[level] = Scale(level, 255, red_.max) << red_.shift;
    green_table_[level] = Scale(level, 255, green_.max) << green_.shift;
    blue_table_[level] = Scale(level, 255, blue_.max) << blue_.shift;
  }
}

uint32_t PixelPacker::Pack(Color32 c) const {
  return (Scale(RedOf(c), 255, red_.max) << red_.shift) | (Scale(GreenOf(c), 255, green_.max) << green_.shift) |
         (Scale(BlueOf(c), 255, blue_.max) << blue_.shift);
}

Color32 PixelPacker::Unpack(uint32_t value) const {
  // A 5-bit field holding 16 spreads to (16 * 255 + 15) / 31 = 132. Alpha is always opaque because
  // no layout carries it.
  const auto level = [value](const Channel& c) { return Scale((value >> c.shift) & c.max, c.max, 255); };
  return Argb(255, level(red_), level(green_), level(blue_));
}

void PixelPacker::Store(uint8_t* at, uint32_t value) const {
  const int n = layout_.bytes_per_pixel;
  for (int i = 0; i < n; ++i) {
    // Byte i of the value, counting from the least significant, goes to index i, or to the
    // mirrored index when msb_first: three bytes of 0x123456 land as 12 34 56.
    at[layout_.msb_first ? n - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

uint32_t PixelPacker::Load(const uint8_t* at) const {
  const int n = layout_.bytes_per_pixel;
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value |= uint32_t{at[layout_.msb_first ? n - 1 - i : i]} << (8 * i);
  return value;
}

void PixelPacker::PackRows(const Bitmap32& src, const Rect& area, uint8_t* dst, ptrdiff_t dst_stride) const {
  const Rect clip = Intersect(area, src.bounds());
  if (clip.empty()) return;
  // Rows start where the clipped area starts within the caller's buffer.
  dst += static_cast<ptrdiff_t>(clip.top - area.top) * dst_stride +
         static_cast<ptrdiff_t>(clip.left - area.left) * layout_.bytes_per_pixel;
  const int n = layout_.bytes_per_pixel;
  // Whole values stored as they lie in memory where the byte order is the
  // machine's own; byte by byte otherwise.
  const bool native = layout_.msb_first == (std::endian::native == std::endian::big);
  const auto rows = [&](auto store) {
    for (int32_t y = clip.top; y < clip.bottom; ++y, dst += dst_stride) {
      const Color32* in = src.row(y) + clip.left;
      uint8_t* out = dst;
      for (int32_t x = clip.left; x < clip.right; ++x, ++in, out += n) {
        store(out, red_table_[RedOf(*in)] | green_table_[GreenOf(*in)] | blue_table_[BlueOf(*in)]);
      }
    }
  };
  // Three-byte pixels always go through Store. memcpy writes the value without needing any
  // alignment in the caller's buffer.
  if (native && n == 2) {
    rows([](uint8_t* at, uint32_t v) {
      const auto value = static_cast<uint16_t>(v);
      std::memcpy(at, &value, 2);
    });
  } else if (native && n == 4) {
    rows([](uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); });
  } else {
    rows([this](uint8_t* at, uint32_t v) { Store(at, v); });
  }
}

void PixelPacker::UnpackRows(const uint8_t* src, ptrdiff_t src_stride, int32_t width, int32_t height,
                             Bitmap32& dst) const {
  // Both rectangles start at (0, 0), so only the top-left part that fits in dst is read, walking
  // the source rows from the first.
  const Rect clip = Intersect(Rect{0, 0, width, height}, dst.bounds());
  if (clip.empty()) return;
  const int n = layout_.bytes_per_pixel;
  for (int32_t y = 0; y < clip.bottom; ++y, src += src_stride) {
    Color32* out = dst.row(y);
    const uint8_t* in = src;
    for (int32_t x = 0; x < clip.right; ++x, in += n) out[x] = Unpack(Load(in));
  }
}

}  // namespace lf
