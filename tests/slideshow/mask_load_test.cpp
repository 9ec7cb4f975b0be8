#include "slideshow/mask_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "codec/fixtures.h"
#include "payload/writer.h"
#include "slideshow/picture_blend.h"
#include "support/test_files.h"

namespace lf {
namespace {

// A screen saver made of a stand-in program file and `spec`.
std::filesystem::path WriteSaver(const std::filesystem::path& folder, const PayloadSpec& spec) {
  const auto program = folder / "player.exe";
  test::WriteFileBytes(program, std::vector<uint8_t>(2000, 0x90));
  const auto saver = folder / "test.scr";
  WritePayload(program, saver, spec);
  return saver;
}

constexpr Color32 kBackground = Argb(255, 10, 20, 30);
constexpr Color32 kPicture = Argb(255, 200, 150, 100);

Bitmap32 Filled(int32_t w, int32_t h, Color32 c) {
  Bitmap32 b(w, h);
  b.Fill(c);
  return b;
}

// What a uniform picture looks like through `mask` in the middle of a frame.
Color32 SeenThrough(const Bitmap32& mask) {
  Bitmap32 frame = Filled(20, 20, kBackground);
  BlendPicture(Filled(4, 4, kPicture), frame, frame.bounds(), &mask);
  return frame.GetPixel(10, 10);
}

TEST(MaskFromPicture, BmpMasksKeepTheirFourthByteOnlyAt32Bits) {
  // White in colour; the fourth byte is 0, which only a 32-bit file stores.
  // Bit-field masks do not change that: an alpha bit of a 16-bit pixel is
  // not its fourth byte, and a 32-bit pixel keeps its fourth byte without
  // an alpha mask.
  const Bitmap32 white_clear = Filled(6, 4, Argb(0, 255, 255, 255));
  struct Case {
    const char* name;
    test::BmpSpec spec;
    uint32_t alpha;
    Color32 seen;
  } cases[] = {
      {"24 bits", test::BmpSpec(24), 255, kPicture},
      {"32 bits", test::BmpSpec(32), 0, kBackground},
      {"16 bits with an alpha bit", test::BmpSpec(16, 3, false, 108, {0x7C00, 0x03E0, 0x001F, 0x8000}), 255,
       kPicture},
      {"32 bits, bit fields without alpha", test::BmpSpec(32, 3, false, 40, {0xFF0000, 0xFF00, 0xFF, 0}), 0,
       kBackground},
      {"32 bits, bit fields with alpha", test::BmpSpec(32, 3, false, 108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
       0, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Bytes bmp = test::WriteBmp(white_clear, c.spec);
    const Bitmap32 mask = MaskFromPicture(DecodePicture(bmp, ".bmp"), 0);
    ASSERT_EQ(mask.width(), 6);
    EXPECT_EQ(AlphaOf(mask.GetPixel(3, 2)), c.alpha);
    EXPECT_EQ(BlueOf(mask.GetPixel(3, 2)), 255u);
    EXPECT_EQ(SeenThrough(mask), c.seen);
  }
}

TEST(MaskFromPicture, TransparentPartsOfPngAndGifMasksHide) {
  Bitmap32 half(4, 2);
  half.SetPixel(0, 0, Argb(255, 255, 255, 255));
  half.SetPixel(1, 0, Argb(0, 255, 255, 255));
  const Bitmap32 from_png = MaskFromPicture(DecodePicture(test::EncodePng(half, true), ".png"), 1);
  EXPECT_EQ(from_png.GetPixel(0, 0), kWhite32);
  EXPECT_EQ(from_png.GetPixel(1, 0), kBlack32);

  // A GIF whose second colour is transparent.
  const test::Bytes gif = test::EncodeGif(
      test::GifSpec(2, 1, 0, 0, 2, 1, {kWhite32, Argb(255, 0, 0, 255)}, false, 1), {0, 1});
  const Bitmap32 from_gif = MaskFromPicture(DecodePicture(gif, ".gif"), 7);
  EXPECT_EQ(from_gif.GetPixel(0, 0), kWhite32);
  EXPECT_EQ(from_gif.GetPixel(1, 0), kBlack32);
}

TEST(LoadMask, ExtractsEachFormatAndLeavesNoFile) {
  test::ScratchDir dir;
  const Bitmap32 picture = Filled(5, 3, Argb(255, 0, 0, 255));
  PayloadSpec spec;
  auto add = [&](uint8_t format, test::Bytes bytes) {
    PayloadSpec::Mask m;
    m.record.mask_format = format;
    m.data = ItemData::FromBytes(std::move(bytes));
    spec.masks.push_back(std::move(m));
  };
  add(0, test::WriteBmp(picture, test::BmpSpec(24)));
  add(1, test::EncodePng(picture, false));
  add(7, test::EncodeGif(test::GifSpec(5, 3, 0, 0, 5, 3, {kBlack32, Argb(255, 0, 0, 255)}),
                         std::vector<uint8_t>(15, 1)));
  add(0, {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
  const std::filesystem::path saver = WriteSaver(dir.path(), spec);
  const Payload payload = ReadPayloadFile(saver);
  TempFolder temp(dir.path());

  for (int32_t k = 0; k < 3; ++k) {
    const Bitmap32 mask = LoadMask(saver, payload, k, temp);
    ASSERT_EQ(mask.width(), 5) << k;
    EXPECT_EQ(mask.GetPixel(4, 2), Argb(255, 0, 0, 255)) << k;
  }
  // Undecodable content and indexes outside the table give an empty mask.
  EXPECT_TRUE(LoadMask(saver, payload, 3, temp).empty());
  EXPECT_TRUE(LoadMask(saver, payload, 4, temp).empty());
  EXPECT_TRUE(LoadMask(saver, payload, -1, temp).empty());
  // No mask file stays behind, not even an undecodable one.
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  EXPECT_STREQ(MaskFileName(7), "SSMASK.gif");
  EXPECT_STREQ(MaskFileName(1), "SSMASK.png");
}

}  // namespace
}  // namespace lf
