/*
 * Tests the wallpaper helpers. The style number maps to four setting strings, and the stretch
 * setting maps to the style passed on. The notice bitmap is drawn only in black and white.
 * EncodeBmp24 and WriteBmp24File must agree byte for byte and decode back to the same pixels.
 * WriteWallpaperFile copies a BMP item unchanged and writes any other item as a 24-bit BMP at its
 * own size, extracting it to a temporary folder that is emptied afterwards. A failed write keeps
 * the earlier wallpaper and leaves no .part file behind.
 */
#include "media/wallpaper.h"

#include <gtest/gtest.h>

#include "codec/fixtures.h"
#include "codec/picture.h"
#include "media/bmp_file.h"
#include "slideshow/show_fixture.h"
#include "support/test_files.h"

namespace lf {
namespace {

TEST(WallpaperValues, ByStyle) {
  struct Case {
    int32_t style;
    WallpaperValues expected;
  };
  // Style 3 is the only one that carries the two position arguments, 12 and −5, into the last two
  // strings.
  const Case cases[] = {
      {0, {"1", "0", "0", "0"}},   // tiled
      {1, {"0", "0", "0", "0"}},   // centred
      {2, {"0", "2", "0", "0"}},   // stretched
      {3, {"0", "0", "12", "-5"}},  // at the origin
      {10, {"0", "10", "0", "0"}},  // any other: its own number
  };
  for (const Case& c : cases) EXPECT_EQ(WallpaperValuesFor(c.style, 12, -5), c.expected) << c.style;
  // The command itself: stretched only when pictures are stretched.
  EXPECT_EQ(WallpaperStyleFor(1), 2);
  for (int32_t stretch : {0, 2, 3}) EXPECT_EQ(WallpaperStyleFor(stretch), 1) << stretch;
}

TEST(WallpaperNotice, BlackTextOnWhite) {
  TextRenderer text;
  const Bitmap32 notice = WallpaperNotice(text);
  ASSERT_GT(notice.width(), 80);
  ASSERT_GT(notice.height(), 6);
  int black = 0, other = 0;
  for (int32_t y = 0; y < notice.height(); ++y)
    for (int32_t x = 0; x < notice.width(); ++x) {
      const Color32 c = notice.GetPixel(x, y);
      black += c == kBlack32;
      // Counts any pixel that is neither pure black nor pure white, so anti-aliased grey text
      // would fail the test.
      other += c != kBlack32 && c != kWhite32;
    }
  EXPECT_GT(black, 20);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(notice.GetPixel(0, 0), kWhite32);
}

TEST(EncodeBmp24, DecodesToTheSamePixels) {
  // 13 pixels × 3 bytes = 39 bytes a row, padded to 40, which exercises the row padding; only the
  // low 24 bits are compared because the BMP stores no alpha.
  const Bitmap32 picture = test::PhotoPicture(13, 7);  // odd widths pad their rows
  const Picture decoded = DecodePicture(EncodeBmp24(picture), ".bmp");
  ASSERT_EQ(decoded.width, 13);
  ASSERT_EQ(decoded.height, 7);
  Bitmap32 drawn(13, 7);
  DrawPicture(decoded, drawn, 0, 0);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(drawn.GetPixel(x, y) & 0xFFFFFF, picture.GetPixel(x, y) & 0xFFFFFF);
}

// The file is written row by row; the whole-file encoding is its reference.
TEST(WriteBmp24File, WritesTheBytesOfTheWholeFileEncoding) {
  test::ScratchDir dir;
  for (const int32_t width : {12, 13}) {
    SCOPED_TRACE(width);
    const Bitmap32 picture = test::PhotoPicture(width, 5);
    const auto file = dir.path() / "picture.bmp";
    WriteBmp24File(picture, file);
    EXPECT_EQ(test::ReadFileBytes(file), EncodeBmp24(picture));
  }
}

class WallpaperFileTest : public ::testing::Test {
 protected:
  // `temp_` is built from `dir_`, which works only because `dir_` is declared before it and is
  // therefore constructed first.
  WallpaperFileTest() : temp_(dir_.path()) {}
  // A saver whose items are `files` (extension, bytes).
  Payload Saver(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    PayloadSpec spec;
    for (const auto& [ext, bytes] : files) {
      PayloadSpec::Media m;
      m.record.ext = ext;
      m.data = ItemData::FromBytes(bytes, "item" + ext);
      spec.images.push_back(m);
    }
    // The saver's path is kept because WriteWallpaperFile takes it alongside the payload read back
    // from it.
    saver_ = test::WritePlainSaver(dir_.path(), spec);
    return ReadPayloadFile(saver_);
  }

  test::ScratchDir dir_;
  TempFolder temp_;
  std::filesystem::path saver_;
};

TEST_F(WallpaperFileTest, ABmpItemIsCopiedUnchangedAndOthersAreWrittenAtTheirOwnSize) {
  const Bitmap32 photo = test::PhotoPicture(40, 30);
  // A BMP that a decoder and writer would not give back byte for byte.
  const std::vector<uint8_t> bmp = test::WriteBmp(test::PhotoPicture(8, 6), test::BmpSpec(32));
  const Payload payload =
      Saver({{".BMP", bmp}, {".jpg", test::EncodeJpeg(photo, 95, false)}, {".png", test::EncodePng(photo, false)}});
  const auto target = dir_ / kWallpaperFileName;

  WriteWallpaperFile(saver_, payload, 0, temp_, target);
  EXPECT_EQ(test::ReadFileBytes(target), bmp);

  for (const size_t index : {size_t{1}, size_t{2}}) {
    WriteWallpaperFile(saver_, payload, index, temp_, target);  // replaces the earlier file
    const std::vector<uint8_t> written = test::ReadFileBytes(target);
    // 40 pixels × 3 bytes = 120 bytes a row, already a multiple of four and so unpadded, times 30
    // rows, after the 54-byte file and info headers; offset 28 holds the bits-per-pixel field.
    ASSERT_EQ(written.size(), 54u + 120u * 30u);
    EXPECT_EQ(written[28], 24) << "24 bits per pixel";
    const Picture decoded = DecodePicture(written, ".bmp");
    EXPECT_EQ(decoded.width, 40);
    EXPECT_EQ(decoded.height, 30);
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << "the extracted item is deleted";
}

TEST_F(WallpaperFileTest, AFailureLeavesTheEarlierWallpaperAndNoFileBehind) {
  const Payload payload = Saver({{".png", {'n', 'o', 't'}}});
  const auto target = dir_ / kWallpaperFileName;
  test::WriteFileBytes(target, {'o', 'l', 'd'});
  // The item's bytes are not a PNG, so decoding throws before the target is touched.
  EXPECT_THROW(WriteWallpaperFile(saver_, payload, 0, temp_, target), DecodeError);
  EXPECT_EQ(test::ReadFileBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace lf
