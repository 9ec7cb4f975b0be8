// The BMP/DIB/RLE reader and icons, from files written by the tests.

#include <gtest/gtest.h>

#include "codec/fixtures.h"
#include "codec/picture.h"

namespace lf {
namespace {

using test::BmpSpec;
using test::Bytes;

// Sixteen distinct opaque colours for the palette depths; First takes a prefix of them for the
// 1-bit and short-palette cases.
const std::vector<Color32> kSixteen = {
    0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFFFEDCBA, 0xFF808080, 0xFF0A0B0C, 0xFFC0FFEE,
    0xFF7F0000, 0xFF007F00, 0xFF00007F, 0xFFA1B2C3, 0xFF3C2B1A, 0xFF010203, 0xFFF0F0F0,
    0xFF445566, 0xFF998877};
// Colours that survive 5- or 4-bit channels exactly.
const std::vector<Color32> kPrimaries = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                         0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};

// n must not exceed from.size().
std::vector<Color32> First(size_t n, const std::vector<Color32>& from) {
  return {from.begin(), from.begin() + static_cast<ptrdiff_t>(n)};
}

// alpha is the kind the decoder must report; only the 32-bit cases expect kStored.
struct BmpCase {
  const char* name;
  BmpSpec spec;
  std::vector<Color32> palette;
  PictureAlpha alpha = PictureAlpha::kOpaque;
};

TEST(BmpDecoder, DecodesEveryDepthCompressionAndRowOrder) {
  // Each spec reads as bits, compression (0 none, 1 RLE8, 2 RLE4, 3 bit fields), top-down order,
  // header size (12 for the OS/2 core header, otherwise 40, 108 or 124) and the red, green, blue
  // and alpha masks.
  const BmpCase cases[] = {
      {"1 bit", {1, 0, false}, First(2, kSixteen)},
      {"1 bit top-down", {1, 0, true}, First(2, kSixteen)},
      {"4 bits", {4, 0, false}, kSixteen},
      {"4 bits, short palette", {4, 0, false}, First(5, kSixteen)},
      {"8 bits", {8, 0, false}, kSixteen},
      {"8 bits top-down", {8, 0, true}, kSixteen},
      {"16 bits 5-5-5", {16, 0, false}, kPrimaries},
      {"16 bits 5-6-5 bit fields", {16, 3, false, 40, {0xF800, 0x07E0, 0x001F, 0}}, kPrimaries},
      {"16 bits 4-4-4-4 v4", {16, 3, true, 108, {0x0F00, 0x00F0, 0x000F, 0xF000}}, kPrimaries},
      {"24 bits", {24, 0, false}, kSixteen},
      {"24 bits top-down", {24, 0, true}, kSixteen},
      {"32 bits", {32, 0, false}, kSixteen, PictureAlpha::kStored},
      {"32 bits bit fields", {32, 3, false, 40, {0xFF0000, 0xFF00, 0xFF, 0}}, kSixteen,
       PictureAlpha::kStored},
      {"32 bits v5 with alpha", {32, 3, true, 124, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}, kSixteen,
       PictureAlpha::kStored},
      {"32 bits 10-10-10 bit fields", {32, 3, false, 40, {0x3FF00000, 0xFFC00, 0x3FF, 0}},
       kPrimaries, PictureAlpha::kStored},
      {"RLE8", {8, 1, false}, kSixteen},
      {"RLE8 top-down", {8, 1, true}, kSixteen},
      {"RLE4", {4, 2, false}, kSixteen},
      {"RLE4 top-down", {4, 2, true}, kSixteen},
      {"OS/2 core 8 bits", {8, 0, false, 12}, kSixteen},
      {"OS/2 core 24 bits", {24, 0, false, 12}, kSixteen},
  };
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An odd width exercises row padding and half-filled bytes.
    Bitmap32 picture = test::PalettePicture(13, 7, c.palette);
    // 32-bit cases get a varying alpha of (x*40+y)&0xFF; pixel (3,2), for example, gets 122.
    if (c.spec.bits == 32) {
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 13; ++x) {
          picture.SetPixel(x, y, (picture.GetPixel(x, y) & 0xFFFFFF) | (Color32((x * 40 + y) & 0xFF) << 24));
        }
    }
    // An alpha bit of a 16-bit pixel is not kept: the pixel stays opaque.
    if (c.spec.masks[3] == 0xF000) picture.SetPixel(2, 3, picture.GetPixel(2, 3) & 0xFFFFFF);
    const Bytes file = test::WriteBmp(picture, c.spec, c.palette);
    // Colours as written; alpha 255, or a 32-bit pixel's fourth byte as the
    // file stores it (the alpha mask's bits, 0 without one, bits of red).
    Bitmap32 expected = picture;
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 13; ++x) {
        uint32_t alpha = 255;
        if (c.spec.bits == 32) {
          // This is the pixel-data offset from header bytes 10 to 13. The expected alpha comes
          // straight from the written file, because the writer stores a whole Color32 only for
          // uncompressed 32 bits and otherwise packs alpha through the mask.
          const uint32_t pixels = file[10] | file[11] << 8 | file[12] << 16 | uint32_t(file[13]) << 24;
          // A bottom-up file stores picture row y as file row 6-y. A row of 13 pixels takes 52
          // bytes and needs no padding.
          const int32_t file_row = c.spec.top_down ? y : 6 - y;
          alpha = file.at(pixels + size_t(file_row) * 13 * 4 + size_t(x) * 4 + 3);
        }
        expected.SetPixel(x, y, (picture.GetPixel(x, y) & 0xFFFFFF) | (alpha << 24));
      }
    const Picture decoded = DecodePicture(file, ".bmp");
    EXPECT_EQ(decoded.width, 13);
    EXPECT_EQ(decoded.height, 7);
    EXPECT_EQ(decoded.format, PictureFormat::kBmp);
    EXPECT_EQ(decoded.bitmap, expected);
    EXPECT_EQ(decoded.alpha, c.alpha);
  }
}

// The expected levels are the nearest 8-bit values: 16/31 of 255 is about 131.6, so 132, and 32/63
// of 255 is about 129.5, so 130.
TEST(BmpDecoder, ExpandsNarrowBitFieldsToFullRange) {
  // 5-6-5 pixel 0x8410: red 16/31, green 32/63, blue 16/31.
  Bitmap32 one(1, 1);
  const Bytes bmp = test::WriteBmp(one, {16, 3, false, 40, {0xF800, 0x07E0, 0x001F, 0}});
  // The pixel is stored little-endian as 10 84; the two zero bytes pad the row to 4 bytes.
  const Picture decoded = DecodePicture(test::WithPixelData(bmp, {0x10, 0x84, 0, 0}), ".bmp");
  EXPECT_EQ(decoded.bitmap.GetPixel(0, 0), Argb(255, 132, 130, 132));
}

// The file is bottom-up, so the first codes fill picture row 2. A code pair is a count and an
// index, 0 2 dx dy is a delta, and 0 1 ends the bitmap. Pixels that are never written must decode
// as kBlack32.
TEST(BmpDecoder, RleDeltaSkipsPixelsAndEndOfBitmapStops) {
  const std::vector<Color32> palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00};
  const Bytes bmp = test::WriteBmp(Bitmap32(4, 3), {8, 1, false}, palette);
  // After two red at x 0 and 1, the delta moves one row up and keeps column 2, so the greens land
  // at x 2 and 3 of the middle row.
  const Bytes codes = {
      2, 1,        // bottom row: two red
      0, 2, 0, 1,  // delta: one row up, same column
      2, 2,        // two green
      0, 1,        // end of bitmap: the top row is never written
  };
  const Picture decoded = DecodePicture(test::WithPixelData(bmp, codes), ".rle");
  const Color32 k = kBlack32, r = 0xFFFF0000, g = 0xFF00FF00;
  const Color32 rows[3][4] = {{k, k, k, k}, {k, k, g, g}, {r, r, k, k}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(decoded.bitmap.GetPixel(x, y), rows[y][x]) << x << "," << y;
}

TEST(BmpDecoder, ReadsAPackedDibWithoutFileHeader) {
  const Bitmap32 picture = test::PalettePicture(5, 3, kSixteen);
  Bytes bmp = test::WriteBmp(picture, {8, 0, false}, kSixteen);
  // Dropping the 14-byte file header leaves the DIB as it follows that header; its palette colours
  // are opaque, so it must decode to the picture unchanged.
  bmp.erase(bmp.begin(), bmp.begin() + 14);
  EXPECT_EQ(DecodePicture(bmp, ".dib").bitmap, picture);
}

// Icons: the largest image wins; the AND mask or the image's own alpha
// gives the transparency.
TEST(IcoDecoder, ChoosesTheLargestImageAndKeepsItsAlpha) {
  // The 32x32 image is listed second yet must win, so the choice goes by size and not by order.
  // Its alpha-0 and alpha-0x80 pixels must come back exactly as written.
  Bitmap32 small = test::PalettePicture(16, 16, kSixteen);
  Bitmap32 large = test::PalettePicture(32, 32, kSixteen);
  large.SetPixel(1, 1, 0x00000000);
  large.SetPixel(2, 1, 0x80123456);
  const Bitmap32 middle = test::PalettePicture(24, 24, kSixteen);
  const Bytes ico = test::WriteIco({{16, 16, 8, test::WriteIconDib(small, 8, kSixteen)},
                                    {32, 32, 32, test::WriteIconDib(large, 32, {})},
                                    {24, 24, 24, test::WriteIconDib(middle, 24, {})}});
  const Picture decoded = DecodePicture(ico, ".ico");
  EXPECT_EQ(decoded.format, PictureFormat::kIco);
  EXPECT_EQ(decoded.alpha, PictureAlpha::kTransparency);
  EXPECT_EQ(decoded.bitmap, large);
}

TEST(IcoDecoder, AndMaskMakesPixelsTransparent) {
  struct Case {
    const char* name;
    uint16_t bits;
  };
  for (const Case& c : {Case{"8 bits", 8}, Case{"24 bits", 24}, Case{"32 bits without alpha", 32}}) {
    SCOPED_TRACE(c.name);
    Bitmap32 picture = test::PalettePicture(20, 10, kSixteen);
    // Both pixels become 0 with alpha 0, so the icon writer sets their AND mask bits. Decoding
    // must return them as 0x00000000 while every other pixel keeps palette alpha 255.
    picture.SetPixel(3, 4, 0);
    picture.SetPixel(19, 9, 0);
    Bytes dib = test::WriteIconDib(picture, c.bits, kSixteen);
    if (c.bits == 32) {
      // Alpha bytes all zero: the mask decides.
      const size_t start = 40;
      for (size_t i = start + 3; i < start + 20 * 10 * 4; i += 4) dib[i] = 0;
    }
    // The upper-case extension must still be read as an icon.
    const Picture decoded = DecodePicture(test::WriteIco({{20, 10, c.bits, dib}}), ".ICO");
    EXPECT_EQ(decoded.bitmap, picture);
  }
}

// The larger PNG image is chosen over the 16x16 DIB, and its own alpha (0x40 at (0,0)) must
// survive.
TEST(IcoDecoder, ReadsAPngImage) {
  Bitmap32 picture = test::PalettePicture(48, 48, kSixteen);
  picture.SetPixel(0, 0, 0x40FF0000);
  const Bytes ico = test::WriteIco(
      {{16, 16, 8, test::WriteIconDib(test::PalettePicture(16, 16, kSixteen), 8, kSixteen)},
       {48, 48, 32, test::EncodePng(picture, true)}});
  const Picture decoded = DecodePicture(ico, ".ico");
  EXPECT_EQ(decoded.format, PictureFormat::kIco);
  EXPECT_EQ(decoded.bitmap, picture);
}

}  // namespace
}  // namespace lf
