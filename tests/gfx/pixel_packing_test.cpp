/*
 * Checks PixelPacker, which turns 32-bit pixels into packed screen layouts described by red, green
 * and blue masks, a byte count and a byte order, and turns them back. PackRows must agree with the
 * single-pixel Pack, honour the stride, and skip any part of the area outside the picture. Pack
 * must scale levels to the channel widths, and UnpackRows must read padded rows. Layouts whose
 * masks cannot be packed must throw invalid_argument at construction.
 */
#include "gfx/pixel_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace lf {
namespace {

struct LayoutCase {
  const char* name;
  PixelLayout layout;
};

// Field order is red mask, green mask, blue mask, bytes per pixel, and whether the most
// significant byte comes first. The list covers 2, 3 and 4 bytes, both byte orders, 10-bit
// channels and swapped red and blue.
const LayoutCase kLayouts[] = {
    {"565", {0xF800, 0x07E0, 0x001F, 2, false}},
    {"555 msb", {0x7C00, 0x03E0, 0x001F, 2, true}},
    {"10-10-10", {0x3FF00000, 0x000FFC00, 0x000003FF, 4, false}},
    {"888 bgr", {0x0000FF, 0x00FF00, 0xFF0000, 4, false}},
    {"888 packed msb", {0xFF0000, 0x00FF00, 0x0000FF, 3, true}},
    {"888 msb", {0xFF0000, 0x00FF00, 0x0000FF, 4, true}},
};

// Pixels with every level of every channel, and random ones.
Bitmap32 Samples() {
  // Rows 0 to 2 ramp one channel through all 256 levels, row 3 mixes channels at zero alpha, and
  // rows 4 to 7 are random.
  Bitmap32 b(256, 8);
  std::mt19937 random(7);
  for (int32_t x = 0; x < 256; ++x) {
    const auto v = static_cast<uint32_t>(x);
    b.SetPixel(x, 0, Argb(255, v, 0, 0));
    b.SetPixel(x, 1, Argb(255, 0, v, 0));
    b.SetPixel(x, 2, Argb(255, 0, 0, v));
    b.SetPixel(x, 3, Argb(0, v, 255 - v, v / 2));
    for (int32_t y = 4; y < 8; ++y) b.SetPixel(x, y, random());
  }
  return b;
}

TEST(PixelPacker, RowsMatchThePixelByPixelReferenceInEveryLayout) {
  const Bitmap32 samples = Samples();
  for (const LayoutCase& c : kLayouts) {
    const PixelPacker packer(c.layout);
    const int n = c.layout.bytes_per_pixel;
    // An area reaching beyond the picture: only its inside is written.
    const Rect area{200, 2, 300, 8};
    // The 3 extra bytes make the stride no multiple of the pixel size. The 0xEE fill exposes any
    // byte that was written where it should not be.
    const ptrdiff_t stride = 100 * n + 3;
    std::vector<uint8_t> out(static_cast<size_t>(stride * 6), 0xEE);
    packer.PackRows(samples, area, out.data(), stride);
    for (int32_t y = 2; y < 8; ++y) {
      for (int32_t x = 200; x < 300; ++x) {
        const uint8_t* at = out.data() + (y - 2) * stride + (x - 200) * n;
        uint32_t value = 0;
        // Byte i supplies bits 8i to 8i+7. With msb_first the bytes are read in reverse, so the
        // first byte in memory is the most significant.
        for (int i = 0; i < n; ++i) value |= uint32_t{at[c.layout.msb_first ? n - 1 - i : i]} << (8 * i);
        if (x >= 256) {
          // Only the first byte of each outside pixel is checked for the fill.
          EXPECT_EQ(at[0], 0xEE) << c.name << " wrote beyond the picture";
          continue;
        }
        ASSERT_EQ(value, packer.Pack(samples.GetPixel(x, y))) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(PixelPacker, ChannelsKeepTheirLevelsAsFarAsTheirBitsAllow) {
  const PixelPacker p565(kLayouts[0].layout);
  EXPECT_EQ(p565.Pack(Argb(255, 255, 255, 255)), 0xFFFFu);
  EXPECT_EQ(p565.Pack(Argb(255, 255, 0, 0)), 0xF800u);
  EXPECT_EQ(p565.Pack(Argb(255, 0, 130, 0)), 32u << 5) << "130 of 255 is 32.1 of 63";
  const PixelPacker p30(kLayouts[2].layout);
  // Scaling to 10 bits rounds to the nearest value: 128 × 1023 / 255 ≈ 513.5 becomes 514, and 1 ×
  // 1023 / 255 ≈ 4.01 becomes 4.
  EXPECT_EQ(p30.Pack(Argb(255, 255, 128, 1)), (1023u << 20) | (514u << 10) | 4u);
  // Through the packed form and back, a channel moves by less than one of
  // its own steps.
  for (const LayoutCase& c : kLayouts) {
    const PixelPacker packer(c.layout);
    for (uint32_t v = 0; v < 256; ++v) {
      const Color32 back = packer.Unpack(packer.Pack(Argb(255, v, v, v)));
      // None of these layouts stores alpha, so unpacking must give 255.
      EXPECT_EQ(AlphaOf(back), 255u);
      // A tolerance of 4 is about half of a 5-bit step, 255 / 31 ≈ 8.2.
      EXPECT_NEAR(static_cast<int>(GreenOf(back)), static_cast<int>(v), 4) << c.name;
      // Layouts wider than 2 bytes have at least 8 bits of red, so red must come back exactly.
      if (c.layout.bytes_per_pixel > 2) {
        EXPECT_EQ(RedOf(back), v) << c.name;
      }
    }
  }
}

TEST(PixelPacker, UnpacksRowsOfTheScreenIntoABitmap) {
  const PixelPacker packer(kLayouts[0].layout);
  // Two rows of three 16-bit pixels, two bytes of padding after each row.
  const std::vector<uint8_t> rows{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0,
                                  0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0, 0};
  Bitmap32 out(2, 3);
  // Each row is 8 bytes apart. Only the 2 × 2 overlap with the 2 × 3 bitmap gets filled, so the
  // third source column and bitmap row 2 go untouched.
  packer.UnpackRows(rows.data(), 8, 3, 2, out);
  EXPECT_EQ(out.GetPixel(0, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(out.GetPixel(1, 0), Argb(255, 0, 255, 0));
  EXPECT_EQ(out.GetPixel(0, 1), Argb(255, 255, 255, 255));
  EXPECT_EQ(out.GetPixel(1, 1), Argb(255, 0, 0, 0));
  EXPECT_EQ(out.GetPixel(0, 2), 0u) << "beyond the rows";
}

TEST(PixelPacker, RefusesLayoutsItCannotPack) {
  // Rejected in turn: a missing red mask, a red mask with a gap, 24-bit masks in 2 bytes, red and
  // green sharing bit 16, and 5 bytes per pixel.
  for (const PixelLayout& bad : {PixelLayout{0, 0x00FF00, 0x0000FF, 4, false},
                                 PixelLayout{0xF0F000, 0x00000F, 0x000F00, 4, false},
                                 PixelLayout{0xFF0000, 0x00FF00, 0x0000FF, 2, false},
                                 PixelLayout{0xFF0000, 0x01FF00, 0x0000FF, 4, false},
                                 PixelLayout{0xFF0000, 0x00FF00, 0x0000FF, 5, false}}) {
    EXPECT_THROW(PixelPacker{bad}, std::invalid_argument);
  }
}

}  // namespace
}  // namespace lf
