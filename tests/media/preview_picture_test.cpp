/*
 * Checks that LoadPreviewPicture decodes a saver's preview bitmap and leaves the temporary folder
 * empty. It returns nothing when the file has no payload or the saver has no preview, and throws
 * on an undecodable picture or a missing file. A second group checks that StretchPreview fills the
 * whole target window and gives black for an empty picture.
 */
#include "media/preview_picture.h"

#include <gtest/gtest.h>

#include "codec/picture.h"
#include "payload/payload_fixture.h"
#include "support/test_files.h"

namespace lf {
namespace {

// Left half red, right half blue.
std::vector<uint8_t> TwoColourBmp(int32_t w, int32_t h) {
  return test::Bmp24File(w, h, [w](int32_t x, int32_t) { return x < w / 2 ? 0xFF0000u : 0x0000FFu; });
}

class PreviewPictureTest : public ::testing::Test {
 protected:
  PreviewPictureTest() : temp_(dir_.path()) {}
  // Writes a saver with one 4 x 4 two-colour item, plus `preview`'s bytes as its preview picture
  // when given; nullopt leaves the spec without one.
  std::filesystem::path Saver(std::optional<std::vector<uint8_t>> preview) {
    PayloadSpec spec;
    PayloadSpec::Media item;
    item.record.ext = ".bmp";
    item.data = ItemData::FromBytes(TwoColourBmp(4, 4), "item.bmp");
    spec.images.push_back(item);
    if (preview) spec.preview = ItemData::FromBytes(*preview, "preview.bmp");
    return test::WriteSaver(dir_.path(), spec);
  }
  bool TempEmpty() const { return std::filesystem::is_empty(temp_.path()); }

  test::ScratchDir dir_;
  TempFolder temp_;
};

TEST_F(PreviewPictureTest, PictureIsDecodedAndItsFileDeleted) {
  const auto picture = LoadPreviewPicture(Saver(TwoColourBmp(400, 300)), temp_);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width(), 400);
  EXPECT_EQ(picture->height(), 300);
  // In a 400-wide picture the colour edge is at x 200, so x 10 is red and x 390 is blue.
  EXPECT_EQ(picture->GetPixel(10, 10), Argb(255, 255, 0, 0));
  EXPECT_EQ(picture->GetPixel(390, 290), Argb(255, 0, 0, 255));
  EXPECT_TRUE(TempEmpty());
}

TEST_F(PreviewPictureTest, NoPictureWithoutPayloadOrPreview) {
  EXPECT_FALSE(LoadPreviewPicture(Saver(std::nullopt), temp_).has_value());
  const auto plain = dir_ / "plain.exe";
  // 3000 patterned bytes that carry no payload, so there is nothing to load.
  test::WriteFileBytes(plain, test::Pattern(3000, 1));
  EXPECT_FALSE(LoadPreviewPicture(plain, temp_).has_value());
  EXPECT_TRUE(TempEmpty());
}

TEST_F(PreviewPictureTest, PictureThatCannotBeDecodedIsAnError) {
  EXPECT_THROW(LoadPreviewPicture(Saver(test::Bytes("BM but not a bitmap")), temp_), DecodeError);
  EXPECT_THROW(LoadPreviewPicture(dir_ / "missing.scr", temp_), SourceError);
}

TEST(StretchPreview, PictureCoversTheWholeWindowWhateverItsProportions) {
  Bitmap32 picture(400, 300);
  picture.FillRect(Rect{0, 0, 200, 300}, Argb(255, 255, 0, 0));
  picture.FillRect(Rect{200, 0, 400, 300}, Argb(255, 0, 0, 255));
  const Bitmap32 frame = StretchPreview(picture, 152, 112);
  ASSERT_EQ(frame.width(), 152);
  ASSERT_EQ(frame.height(), 112);
  // Width 400 maps to 152, putting the edge at 200 * 152 / 400 = 76, so x 74 is red and x 77 blue;
  // the rows checked show the height is stretched too.
  for (const int32_t y : {0, 55, 111}) {
    EXPECT_EQ(frame.GetPixel(0, y), Argb(255, 255, 0, 0));
    EXPECT_EQ(frame.GetPixel(74, y), Argb(255, 255, 0, 0));
    EXPECT_EQ(frame.GetPixel(77, y), Argb(255, 0, 0, 255));
    EXPECT_EQ(frame.GetPixel(151, y), Argb(255, 0, 0, 255));
  }
  const Bitmap32 black = StretchPreview(Bitmap32(), 152, 112);
  EXPECT_EQ(black.GetPixel(76, 56), kBlack32);
}

}  // namespace
}  // namespace lf
