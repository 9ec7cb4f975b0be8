// WMF and EMF pictures recorded with GDI and played back by the loader.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "codec/picture.h"

namespace lf {
namespace {

constexpr Color32 kRed = 0xFFFF0000;

TEST(MetafileDecoder, PlaysAnEmf) {
  // CreateEnhMetaFileW reads the frame in hundredths of a millimetre.
  const RECT frame{0, 0, 5000, 2500};  // 50 × 25 mm
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The fill reaches far past the frame, so the whole picture is red.
  const RECT all{0, 0, 100000, 100000};
  FillRect(dc, &all, red);
  DeleteObject(red);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  // Called with no buffer, GetEnhMetaFileBits returns the size needed; the second call copies the
  // records into the vector.
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(emf);

  // Upper-case ".EMF" must still select the metafile decoder.
  const Picture p = DecodePicture(bytes, ".EMF");
  EXPECT_EQ(p.format, PictureFormat::kMetafile);
  ASSERT_GT(p.width, 0);
  ASSERT_GT(p.height, 0);
  EXPECT_EQ(p.bitmap.GetPixel(p.width / 2, p.height / 2), kRed);
}

// A placeable WMF: the 22-byte header gives its size, 100 × 50 at 96 per inch.
TEST(MetafileDecoder, PlaysAPlaceableWmf) {
  HDC dc = CreateMetaFileW(nullptr);
  ASSERT_NE(dc, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // A 100 × 50 window extent matches the size the placeable header declares below.
  SetWindowExtEx(dc, 100, 50, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  // The rectangle runs one unit past each side so the red fill covers the whole window.
  Rectangle(dc, -1, -1, 101, 51);
  HMETAFILE wmf = CloseMetaFile(dc);
  DeleteObject(red);
  std::vector<uint8_t> body(GetMetaFileBitsEx(wmf, 0, nullptr));
  GetMetaFileBitsEx(wmf, static_cast<UINT>(body.size()), body.data());
  DeleteMetaFile(wmf);

  // Ten words, each written low byte first, then their XOR as a checksum: 22 bytes before the
  // recorded body.
  const uint16_t header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 50, 96, 0, 0};
  uint16_t checksum = 0;
  for (uint16_t w : header) checksum ^= w;
  std::vector<uint8_t> bytes;
  for (uint16_t w : header) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
  bytes.insert(bytes.end(), {uint8_t(checksum), uint8_t(checksum >> 8)});
  bytes.insert(bytes.end(), body.begin(), body.end());

  const Picture p = DecodePicture(bytes, ".wmf");
  EXPECT_EQ(p.width, 100);
  EXPECT_EQ(p.height, 50);
  EXPECT_EQ(p.bitmap.GetPixel(50, 25), kRed);
}

TEST(MetafileDecoder, RefusesDamagedMetafiles) {
  // Neither 100 bytes of 0x5A nor an empty buffer is a metafile.
  EXPECT_THROW(DecodePicture(std::vector<uint8_t>(100, 0x5A), ".emf"), DecodeError);
  EXPECT_THROW(DecodePicture(std::vector<uint8_t>{}, ".wmf"), DecodeError);
}

}  // namespace
}  // namespace lf
