/*
 * Tests how packing fits pictures within a size box. It checks FitWithin's arithmetic and
 * ReduceByArea's averaging, including how transparent pixels are weighted. Through PackAndExtract
 * it checks that pictures over the box are stored reduced: BMPs become PNGs, and a reduced JPEG
 * stays JPEG. Pictures within the box are stored byte for byte. It also covers turning a sideways
 * photograph before fitting, refusals of pictures beyond the player's limits, and the threshold of
 * the large-payload warning.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <string>

#include "author/jpeg_fixtures.h"
#include "author/jpeg_read.h"
#include "author/orientation_tag.h"
#include "author/pack.h"
#include "author/picture_fixtures.h"
#include "author/png_write.h"
#include "author/reduce.h"
#include "author/turbojpeg_io.h"
#include "codec/picture.h"
#include "gfx/resample.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

// The box handed to packing as the maximum stored size in most tests here.
constexpr BoxSize k4k{3840, 2160};

TEST(ReducingPictures, FitWithinKeepsTheAspectAndLeavesSmallSizes) {
  const struct {
    int32_t w, h;
    BoxSize box, fit;
  } cases[] = {
      {6000, 4000, k4k, {3240, 2160}},  {4000, 6000, k4k, {1440, 2160}}, {1000, 800, k4k, {1000, 800}},
      {3840, 2160, k4k, {3840, 2160}},  {3841, 10, k4k, {3840, 10}},     {100000 / 4, 2, k4k, {3840, 1}},
      {7680, 4320, {1920, 1080}, {1920, 1080}},
  };
  // Scale is the smaller ratio: 6000 x 4000 gives min(0.64, 0.54) = 0.54, so 3240 x 2160. 3841 x
  // 10 rounds 9.997 to 10. 25000 x 2 would give 0.31 but keeps one row.
  for (const auto& c : cases) {
    const BoxSize fit = FitWithin(c.w, c.h, c.box);
    EXPECT_EQ(fit.width, c.fit.width) << c.w << "x" << c.h;
    EXPECT_EQ(fit.height, c.fit.height) << c.w << "x" << c.h;
  }
}

TEST(ReducingPictures, AreaAveragingTurnsFineDetailToItsAverage) {
  // One-pixel stripes of black and white reduced by 1.85, as 6000 to 3240:
  // sampling gives bands of near-black and near-white; each averaged pixel
  // covers 1.85 stripes, so it is mid grey give or take 0.15 of a stripe.
  Bitmap32 stripes(600, 40);
  for (int32_t y = 0; y < stripes.height(); ++y)
    for (int32_t x = 0; x < stripes.width(); ++x) stripes.row(y)[x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  // Both axes shrink by non-whole factors: 600 to 324 is 1.85 and 40 to 21 is about 1.9.
  const Bitmap32 reduced = ReduceByArea(stripes, 324, 21, false);
  for (int32_t y = 0; y < reduced.height(); ++y)
    for (int32_t x = 0; x < reduced.width(); ++x) {
      // The low byte is blue; all three channels are equal for these greys.
      const int grey = static_cast<int>(reduced.row(y)[x] & 0xFF);
      ASSERT_NEAR(grey, 128, 12) << x << "," << y;
      ASSERT_EQ(reduced.row(y)[x] >> 24, 255u);
    }

  // At whole factors it is the plain block average.
  const Bitmap32 pattern = Pattern(64, 48, false);
  // Halving the width and dividing the height by 3 must match the reference block average within
  // one level.
  EXPECT_LE(MaxDifference(ReduceByArea(pattern, 32, 16, false), BoxReduceReference(pattern, pattern.bounds(), 2, 3)),
            1);
}

TEST(ReducingPictures, TransparentPixelsLendNoColour) {
  Bitmap32 src(2, 1);
  src.row(0)[0] = 0x00FF0000u;  // transparent red
  src.row(0)[1] = 0xFF0000FFu;  // opaque blue
  // With transparent pixels weighted out, the average takes only the blue, and alpha averages (0 +
  // 255) / 2.
  const Bitmap32 out = ReduceByArea(src, 1, 1, true);
  EXPECT_EQ(out.row(0)[0] & 0xFFFFFFu, 0x0000FFu);
  EXPECT_NEAR(static_cast<int>(out.row(0)[0] >> 24), 128, 1);
}

// A picture whose top half is red and bottom half blue.
Bitmap32 RedOverBlue(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.row(y)[x] = y < h / 2 ? 0xFFE00000u : 0xFF0000E0u;
  return b;
}

TEST(ScreenSizedPayloads, PicturesLargerThanTheBoxAreReducedOthersStoredAsTheyAre) {
  test::ScratchDir sources;
  const struct {
    const char* name;
    Bytes file;
    const char* stored_ext;
    BoxSize stored;  // 0 x 0: the file itself
  } cases[] = {
      {"big.jpg", EncodeJpeg(RedOverBlue(6000, 4000), TJSAMP_422, 90), ".jpg", {3240, 2160}},
      {"small.jpg", EncodeJpeg(RedOverBlue(1000, 800), TJSAMP_420, 90), ".jpg", {}},
      {"wide.png", EncodePng(RedOverBlue(5000, 200)), ".png", {3840, 154}},
      {"small.png", EncodePng(RedOverBlue(300, 200)), ".png", {}},
      {"wide.bmp", test::Bmp24File(4000, 100, [](int32_t, int32_t y) { return y < 50 ? 0xE00000u : 0x0000E0u; }),
       ".png", {3840, 96}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / c.name, c.file);
    const Packed packed = PackAndExtract(dir.path(), work.path(), {k4k});
    EXPECT_EQ(packed.item.extension(), c.stored_ext);
    const Bytes stored = test::ReadFileBytes(packed.item);
    // A zero width marks a picture within the box, which must come back as the very bytes written.
    if (c.stored.width == 0) {
      EXPECT_EQ(stored, c.file);
      continue;
    }
    const Picture p = LoadPicture(packed.item);
    EXPECT_EQ(p.width, c.stored.width);
    EXPECT_EQ(p.height, c.stored.height);
    // Still red over blue, with a soft edge at most a pixel or two high.
    EXPECT_LE(MaxDifference(ReduceByArea(p.bitmap, 1, 1, false), ReduceByArea(RedOverBlue(2, 2), 1, 1, false)), 6);
    // The mask drops each channel's low 4 bits, so small coding errors around 0xE0 still pass.
    EXPECT_EQ(p.bitmap.row(0)[p.width / 2] & 0xF0F0F0u, 0xE00000u);
    EXPECT_EQ(p.bitmap.row(p.height - 1)[p.width / 2] & 0xF0F0F0u, 0x0000E0u);
    if (std::string(c.stored_ext) == ".jpg") {
      // Only big.jpg reaches this line, and its re-encoded file must be 4:2:2 like its source.
      EXPECT_EQ(ReadJpegInfo(stored).subsampling, TJSAMP_422);
    }
  }
}

TEST(ScreenSizedPayloads, ATurnedPhotographLargerThanTheBoxComesOutUprightWithinIt) {
  // Stored sideways (orientation 6: the stored top row is the upright
  // picture's right column): upright, the left half is blue, the right red.
  test::ScratchDir dir, work;
  // Upright, 6000 x 4000 becomes 4000 x 6000; fitting scales by 2160 / 6000 = 0.36, giving 1440 x
  // 2160.
  test::WriteFileBytes(dir / "sideways.jpg", WithExif(EncodeJpeg(RedOverBlue(6000, 4000), TJSAMP_420, 90), 6));
  const Packed packed = PackAndExtract(dir.path(), work.path(), {k4k});
  const Bytes stored = test::ReadFileBytes(packed.item);
  const Picture p = DecodePicture(stored, ".jpg");
  EXPECT_EQ(p.width, 1440);
  EXPECT_EQ(p.height, 2160);
  // Mid-height, the left edge must be blue and the right edge red, as turned upright.
  EXPECT_EQ(p.bitmap.row(1080)[10] & 0xF0F0F0u, 0x0000E0u);
  EXPECT_EQ(p.bitmap.row(1080)[1430] & 0xF0F0F0u, 0xE00000u);
  ASSERT_TRUE(FindExifOrientation(stored).has_value());
  // The stored file is upright, so its orientation tag must now say 1.
  EXPECT_EQ(FindExifOrientation(stored)->value, 1);
}

TEST(ScreenSizedPayloads, JpegsBeyondThePlayersLimitsAreStoredReducedOrRefusedByName) {
  // Written a row at a time (no bitmap may hold them), red over blue.
  const struct {
    const char* name;
    int32_t w, h;
    BoxSize stored;
  } cases[] = {{"phone.jpg", 12000, 9000, {2880, 2160}}, {"panorama.jpg", 33000, 300, {3840, 35}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JpegRecipe recipe;
    recipe.width = c.w, recipe.height = c.h, recipe.quality = 75;
    // The lambda captures this case's height, so the split falls at its middle row.
    recipe.rgb = [h = c.h](int32_t, int32_t y) { return y < h / 2 ? 0xE00000u : 0x0000E0u; };
    const Bytes file = LibjpegFile(recipe);

    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / c.name, file);
    const Packed packed = PackAndExtract(dir.path(), work.path(), {k4k});
    const Picture p = LoadPicture(packed.item);
    EXPECT_EQ(p.width, c.stored.width);
    EXPECT_EQ(p.height, c.stored.height);
    EXPECT_EQ(p.bitmap.row(0)[p.width / 2] & 0xF0F0F0u, 0xE00000u);
    EXPECT_EQ(p.bitmap.row(p.height - 1)[p.width / 2] & 0xF0F0F0u, 0x0000E0u);

    // The refusal must name the file and its size, and point to the --max-size option.
    const std::string refusal = PackRefusal(c.name, file);
    EXPECT_NE(refusal.find(std::string(c.name) + ": " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                           " pixels is larger than the player shows"),
              std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("--max-size"), std::string::npos) << refusal;
  }
}

TEST(ScreenSizedPayloads, PngsBeyondThePlayersLimitsAreRefusedByName) {
  // A PNG is decoded whole, so no option makes one this large fit.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 33000, image.height = 2, image.format = PNG_FORMAT_GRAY;
  const Bytes grey(size_t{33000} * 2, 0x80);
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only sets `size` to what the file needs; the second writes it.
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, grey.data(), 0, nullptr));
  Bytes file(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, grey.data(), 0, nullptr));
  // The second call may report a smaller size than the first, so the buffer is trimmed to it.
  file.resize(size);
  for (const bool limited : {false, true}) {
    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / "strip.png", file);
    test::WriteFileBytes(work / "player.exe", Bytes{'M', 'Z'});
    StoreOptions store;
    if (limited) store.max_size = k4k;
    try {
      // Packing must throw PackError for the strip whether or not a size limit is set.
      PackSaver(SpecFromFolder(dir.path(), {}), work / "player.exe", work / "saver", {}, store);
      ADD_FAILURE() << "packed";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find("strip.png: 33000 x 2 pixels is larger than the player shows"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(ScreenSizedPayloads, APayloadBeyondOneGibibyteWithoutALimitEarnsAWarning) {
  const struct {
    uint64_t bytes;
    bool limited;
    bool warned;
  } cases[] = {{kLargePayloadBytes, false, false}, {kLargePayloadBytes + 1, false, true}, {kLargePayloadBytes * 2, true, false}};
  for (const auto& c : cases) {
    StoreOptions store;
    if (c.limited) store.max_size = k4k;
    const auto warning = LargePayloadWarning(c.bytes, store);
    EXPECT_EQ(warning.has_value(), c.warned) << c.bytes;
    if (warning) {
      // The warning must suggest the 4K limit as a ready option.
      EXPECT_NE(warning->find("--max-size 3840x2160"), std::string::npos) << *warning;
    }
  }
}

}  // namespace
}  // namespace lf::author
