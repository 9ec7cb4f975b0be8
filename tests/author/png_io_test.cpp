/*
 * Tests the PNG writer and reader: a generated picture written to a file and read back must equal
 * the original once its alpha is made opaque. Cut, non-PNG and absent files must all raise
 * std::runtime_error. A valid file whose header is edited to claim a huge width must be refused
 * with a "too large" message. The two generated pictures must differ in nearly every pixel.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "author/png_read.h"
#include "author/png_write.h"
#include "author/test_pictures.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

TEST(PngFiles, RoundTripKeepsTheColours) {
  test::ScratchDir dir;
  Bitmap32 picture = GeneratedNewPicture(37, 23);
  picture.SetPixel(5, 5, Argb(0, 1, 2, 3));  // the alpha byte is not kept
  WritePng(dir / "p.png", picture);
  const Bitmap32 back = ReadPng(dir / "p.png");
  ASSERT_EQ(back.width(), 37);
  ASSERT_EQ(back.height(), 23);
  // The file keeps no alpha, so the original's alpha is made opaque before comparing; otherwise
  // pixel (5, 5) would differ.
  picture.SetAlphaOpaque();
  EXPECT_TRUE(back == picture);
}

TEST(PngFiles, DamagedOrMissingFilesAreCleanErrors) {
  test::ScratchDir dir;
  std::vector<uint8_t> bytes = EncodePng(GeneratedOldPicture(16, 16));
  // Half the bytes keeps the signature and header but loses the end of the image data and the
  // closing chunk.
  bytes.resize(bytes.size() / 2);
  test::WriteFileBytes(dir / "cut.png", bytes);
  EXPECT_THROW(ReadPng(dir / "cut.png"), std::runtime_error);
  test::WriteFileBytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_THROW(ReadPng(dir / "text.png"), std::runtime_error);
  EXPECT_THROW(ReadPng(dir / "missing.png"), std::runtime_error);
}

TEST(PngFiles, OversizedPicturesAreRefusedBeforeDecoding) {
  // A valid header claiming 40000 x 1 pixels.
  std::vector<uint8_t> bytes = EncodePng(GeneratedOldPicture(4, 1));
  const uint32_t width = 40000;
  // The width is the big-endian field at bytes 16 to 19: an 8-byte signature, then the IHDR
  // chunk's 4-byte length and 4-byte type.
  for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
  // The header chunk's checksum covers its type and its 13 data bytes.
  const uLong crc = crc32(0, bytes.data() + 12, 17);
  // The CRC follows the 13 data bytes, at 16 + 13 = 29; without it the edit would read as damage
  // rather than as size.
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  try {
    DecodePng(bytes);
    ADD_FAILURE() << "decoded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

TEST(GeneratedPictures, DifferAndFillTheirSize) {
  const Bitmap32 a = GeneratedOldPicture(64, 48), b = GeneratedNewPicture(64, 48);
  EXPECT_EQ(a.width(), 64);
  EXPECT_EQ(b.height(), 48);
  int differing = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) differing += a.GetPixel(x, y) != b.GetPixel(x, y);
  // At least 90 percent must differ: 64 * 48 * 9 / 10 = 2764 of 3072 pixels.
  EXPECT_GT(differing, 64 * 48 * 9 / 10);
}

}  // namespace
}  // namespace lf::author
