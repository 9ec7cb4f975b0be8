/*
 * Tests ComposePayloadItem and the helpers that build one still frame of an item the way the
 * player shows it: header background, the picture placed by its size mode, an optional mask, then
 * the caption. The fixture writes a saver with five image records and one mask, reads it back once
 * on the first Compose, and composes at the default 1024 × 768 with Random(1) and a fresh temp
 * folder that must be empty afterwards. The remaining tests call ComposeFrame, ComposeFrameInto,
 * CachePicture, ChooseRandomBackground and IsVideoExtension directly.
 */
#include "slideshow/compose_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/fixtures.h"
#include "payload/writer.h"
#include "support/test_files.h"

namespace lf {
namespace {

// A screen saver made of a stand-in program file and `spec`.
std::filesystem::path WriteSaver(const std::filesystem::path& folder, const PayloadSpec& spec) {
  const auto program = folder / "player.exe";
  // 2000 bytes of 0x90 serve as the program part that WritePayload copies in front of the payload.
  test::WriteFileBytes(program, std::vector<uint8_t>(2000, 0x90));
  const auto saver = folder / "test.scr";
  WritePayload(program, saver, spec);
  return saver;
}

constexpr GdiColor kBackColor = 0x604020;  // red 0x20, green 0x40, blue 0x60
constexpr Color32 kBack = Argb(255, 0x20, 0x40, 0x60);
constexpr Color32 kPicture = Argb(255, 200, 150, 100);
constexpr Color32 kBox = Argb(255, 0, 255, 0);

Bitmap32 Filled(int32_t w, int32_t h, Color32 c) {
  Bitmap32 b(w, h);
  b.Fill(c);
  return b;
}

// Measures every text as 200 × 20 and records what is drawn where.
class FakeText : public CaptionTextEngine {
 public:
  std::vector<Rect> drawn;
  TextExtent Measure(const FontSpec&, std::string_view) override { return {200, 20}; }
  void DrawText(Bitmap32&, const FontSpec&, Rect rect, std::string_view, Color32) override {
    drawn.push_back(rect);
  }
  void DrawLine(Bitmap32&, const FontSpec&, int32_t x, int32_t y, std::string_view, Color32) override {
    drawn.push_back(Rect{x, y, x, y});
  }
};

PayloadSpec::Media PictureItem(const std::string& ext, test::Bytes bytes) {
  PayloadSpec::Media m;
  m.record.ext = ext;
  m.data = ItemData::FromBytes(std::move(bytes));
  return m;
}

class ComposePayloadItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both back colours are equal, so the background is flat kBack.
    spec_.header.back_color1 = spec_.header.back_color2 = kBackColor;
    spec_.header.stretch = 0;
    // 0: a captioned square picture, fitted.
    PayloadSpec::Media square = PictureItem(".bmp", test::WriteBmp(Filled(400, 400, kPicture), test::BmpSpec(24)));
    square.record.caption_text = "Hello";
    square.record.caption_position = 4;
    square.record.caption_back_color = 0x00FF00;
    spec_.images.push_back(square);
    // 1: stretched over the frame through a mask dark on the left, light on the right.
    PayloadSpec::Media masked = PictureItem(".BMP", test::WriteBmp(Filled(8, 8, kPicture), test::BmpSpec(24)));
    // Size mode 1 stretches the picture over the frame; mask index 0 points at the only mask added
    // below.
    masked.record.item_size_mode = 1;
    masked.record.mask_index = 0;
    spec_.images.push_back(masked);
    // 2: a video clip; 3: a damaged picture; 4: an extension that is no file name.
    spec_.images.push_back(PictureItem(".mPg", test::Bytes(100, 7)));
    spec_.images.push_back(PictureItem(".png", test::Bytes(100, 7)));
    spec_.images.push_back(PictureItem(".a/b", test::WriteBmp(Filled(2, 2, kPicture), test::BmpSpec(24))));
    // Stretched over the frame, the black left pixel hides the picture and the white right pixel
    // shows it.
    Bitmap32 mask(2, 1);
    mask.SetPixel(0, 0, kBlack32);
    mask.SetPixel(1, 0, kWhite32);
    PayloadSpec::Mask m;
    m.record.mask_format = 0;
    m.data = ItemData::FromBytes(test::WriteBmp(mask, test::BmpSpec(24)));
    spec_.masks.push_back(m);
  }

  Bitmap32 Compose(size_t index) {
    // The saver is written on the first Compose only, so SetUp must have finished building spec_
    // before any call.
    if (saver_.empty()) {
      saver_ = WriteSaver(dir_.path(), spec_);
      payload_ = ReadPayloadFile(saver_);
    }
    TempFolder temp(dir_.path());
    Random random(1);
    Bitmap32 frame = ComposePayloadItem(saver_, payload_, index, ComposeOptions{}, temp, text_, random);
    // Composing must leave no extracted files behind in the temp folder.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    return frame;
  }

  test::ScratchDir dir_;
  PayloadSpec spec_;
  std::filesystem::path saver_;
  Payload payload_;
  FakeText text_;
};

TEST_F(ComposePayloadItemTest, PlacesThePictureAndItsCaption) {
  const Bitmap32 frame = Compose(0);
  ASSERT_EQ(frame.width(), 1024);
  ASSERT_EQ(frame.height(), 768);
  // 400 × 400 fitted into 1024 × 768 covers (128, 0, 896, 768).
  EXPECT_EQ(frame.GetPixel(127, 300), kBack);
  EXPECT_EQ(frame.GetPixel(128, 300), kPicture);
  EXPECT_EQ(frame.GetPixel(895, 300), kPicture);
  EXPECT_EQ(frame.GetPixel(896, 300), kBack);
  // The caption at the bottom right, over its box.
  ASSERT_EQ(text_.drawn.size(), 1u);
  EXPECT_EQ(text_.drawn[0], (Rect{819, 743, 1019, 763}));
  EXPECT_EQ(frame.GetPixel(814, 738), kBox);
  EXPECT_EQ(frame.GetPixel(1023, 767), kBox);
  // x = 813 is outside the box but inside the picture, so it shows the picture.
  EXPECT_EQ(frame.GetPixel(813, 738), kPicture);
}

TEST_F(ComposePayloadItemTest, SeesThePictureThroughItsMask) {
  const Bitmap32 frame = Compose(1);
  EXPECT_EQ(frame.GetPixel(5, 400), kBack);
  EXPECT_EQ(frame.GetPixel(1018, 400), kPicture);
  EXPECT_TRUE(text_.drawn.empty());
}

TEST_F(ComposePayloadItemTest, RefusesWhatThePlayerWouldSkip) {
  // Index 5 lies past the five records and throws too.
  for (size_t index : {2, 3, 4, 5}) EXPECT_THROW(Compose(index), ComposeError) << index;
}

TEST(ComposeFrame, PlacesByThePicturesFileSizeEvenWhenDecodedSmaller) {
  // A picture of 800 × 600 decoded at half scale, centred unscaled.
  Picture picture;
  picture.width = 800;
  picture.height = 600;
  picture.bitmap = Filled(400, 300, kPicture);
  const CachedPicture cached = CachePicture(std::move(picture));
  MediaItem item;
  item.item_size_mode = 2;
  FakeText text;
  Random random(1);
  const Bitmap32 frame = ComposeFrame(Filled(1024, 768, kBack), cached, item, 0, nullptr, {1024, 768}, text, random);
  // Placement uses the recorded 800 × 600, not the 400 × 300 bitmap: left (1024 − 800) / 2 = 112,
  // top (768 − 600) / 2 = 84, so the last inside pixel is (911, 683).
  EXPECT_EQ(frame.GetPixel(111, 300), kBack);
  EXPECT_EQ(frame.GetPixel(112, 300), kPicture);
  EXPECT_EQ(frame.GetPixel(911, 683), kPicture);
  EXPECT_EQ(frame.GetPixel(912, 683), kBack);
}

TEST(ComposeFrame, IntoAReusedFrameGivesTheSameFrame) {
  // A background whose every pixel differs, so that a band copied to the
  // wrong place or left out shows.
  Bitmap32 background(120, 90);
  for (int32_t y = 0; y < 90; ++y) {
    // Colour from x and y, so a band copied to the wrong place shows as a mismatch.
    for (int32_t x = 0; x < 120; ++x) background.SetPixel(x, y, Argb(255, x, y, (x * y) & 0xFF));
  }
  Bitmap32 mask = Filled(10, 10, kBlack32);
  mask.FillRect(Rect{0, 0, 5, 10}, kWhite32);
  struct Case {
    const char* name;
    int32_t picture_w, picture_h, size_mode;
    bool masked;
  };
  const Case cases[] = {
      {"fitted", 300, 100, 0, false},         {"stretched", 30, 80, 1, false},
      {"centred", 40, 30, 2, false},          {"larger than the frame", 200, 150, 2, false},
      {"random position", 40, 30, 3, false},  {"masked", 40, 30, 2, true},
      {"no pixels", 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    Picture picture;
    picture.width = c.picture_w;
    picture.height = c.picture_h;
    picture.bitmap = Filled(c.picture_w, c.picture_h, kPicture);
    const CachedPicture cached = CachePicture(std::move(picture));
    MediaItem item;
    item.item_size_mode = c.size_mode;
    FakeText text;
    const Bitmap32* m = c.masked ? &mask : nullptr;
    // Both generators start from the same seed so the random-position case draws the same spot in
    // both calls.
    Random fresh_random(5), reused_random(5);
    const Bitmap32 fresh = ComposeFrame(background, cached, item, 0, m, {120, 90}, text, fresh_random);
    for (const auto& [w, h] : {std::pair{120, 90}, std::pair{64, 64}}) {
      // Starts filled with kBox, at the frame's size and at a different size, so any pixel
      // ComposeFrameInto leaves unwritten shows in the comparison.
      Bitmap32 reused = Filled(w, h, kBox);  // what an earlier frame left
      ComposeFrameInto(reused, background, cached, item, 0, m, {120, 90}, text, reused_random);
      EXPECT_TRUE(reused == fresh) << c.name << ", reusing " << w << " x " << h;
      // Reseeded so the next reuse draws the same position again.
      reused_random.Seed(5);
    }
  }
}

TEST(CachePicture, TransparencyBecomesBlackAndEverythingOpaque) {
  Picture picture;
  picture.width = picture.height = 2;
  picture.bitmap = Filled(2, 2, Argb(0, 255, 255, 255));
  picture.bitmap.SetPixel(1, 1, Argb(255, 1, 2, 3));
  picture.alpha = PictureAlpha::kTransparency;
  const CachedPicture cached = CachePicture(std::move(picture));
  // With kTransparency, the fully transparent pixels become opaque black.
  EXPECT_EQ(cached.pixels.GetPixel(0, 0), kBlack32);
  EXPECT_EQ(cached.pixels.GetPixel(1, 1), Argb(255, 1, 2, 3));

  Picture stored;
  stored.width = stored.height = 1;
  stored.bitmap = Filled(1, 1, Argb(0, 9, 9, 9));
  stored.alpha = PictureAlpha::kStored;
  // With kStored, the colour is kept and only alpha is forced to 255.
  EXPECT_EQ(CachePicture(std::move(stored)).pixels.GetPixel(0, 0), Argb(255, 9, 9, 9));
}

TEST(ChooseRandomBackground, DrawsColoursBlueGreenRedThenTheStyle) {
  PayloadHeader header;
  header.back_color1 = 1;
  header.back_color2 = 2;
  header.gradient_style = 0;
  Random random(9), replay(9);
  ChooseRandomBackground(header, random);
  EXPECT_EQ(header.back_color1, 1);
  EXPECT_EQ(header.gradient_style, 0);
  // With neither random flag set, the header stays as it was and nothing is drawn.
  EXPECT_EQ(random.Next(1000), replay.Next(1000));  // nothing drawn

  header.random_colors = header.random_gradient = true;
  ChooseRandomBackground(header, random);
  auto colour = [&] {
    const int32_t b = replay.Next(256), g = replay.Next(256), r = replay.Next(256);
    // Each colour draws blue, green, red in turn and packs them as 0x00BBGGRR; the style is drawn
    // last as Next(8) + 1.
    return r | (g << 8) | (b << 16);
  };
  EXPECT_EQ(header.back_color1, colour());
  EXPECT_EQ(header.back_color2, colour());
  EXPECT_EQ(header.gradient_style, replay.Next(8) + 1);
  // 200 further calls check that the style always stays in 1..8.
  for (int i = 0; i < 200; ++i) {
    ChooseRandomBackground(header, random);
    ASSERT_GE(header.gradient_style, 1);
    ASSERT_LE(header.gradient_style, 8);
  }
}

TEST(IsVideoExtension, AnyLetterCase) {
  for (const char* ext : {".AVI", ".avi", ".MPEG", ".mpeg", ".Mpg"}) EXPECT_TRUE(IsVideoExtension(ext)) << ext;
  // ".MPEG4" fails, so the whole extension must match, not just its start.
  for (const char* ext : {".MP", ".AV", ".bmp", "", ".MPEG4"}) EXPECT_FALSE(IsVideoExtension(ext)) << ext;
}

}  // namespace
}  // namespace lf
