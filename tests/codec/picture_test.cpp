// The loader's front: extensions, files and buffers, limits, drawing.

#include <gtest/gtest.h>

#include <tiffio.h>

#include "codec/fixtures.h"
#include "codec/picture.h"
#include "support/test_files.h"

namespace lf {
namespace {

using test::Bytes;

// Opaque black, red, green and blue, with colours written as alpha, red, green, blue from the high
// byte down.
const std::vector<Color32> kPalette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

TEST(PictureLoader, ChoosesTheDecoderByExtensionInAnyCase) {
  struct Case {
    const char* extension;
    PictureFormat format;
  };
  // Matching ignores letter case and an absent leading dot, but nothing else: a trailing space, a
  // doubled dot or an extra letter gives kUnknown.
  const Case cases[] = {
      {".bmp", PictureFormat::kBmp},      {".DIB", PictureFormat::kBmp},
      {".Rle", PictureFormat::kBmp},      {".ico", PictureFormat::kIco},
      {".WMF", PictureFormat::kMetafile}, {".emf", PictureFormat::kMetafile},
      {".jpg", PictureFormat::kJpeg},     {".JPEG", PictureFormat::kJpeg},
      {".jpe", PictureFormat::kJpeg},     {".JfIf", PictureFormat::kJpeg},
      {".tif", PictureFormat::kTiff},     {".TIFF", PictureFormat::kTiff},
      {".fax", PictureFormat::kTiff},     {".PNG", PictureFormat::kPng},
      {".gif", PictureFormat::kGif},      {"gif", PictureFormat::kGif},
      {"", PictureFormat::kUnknown},      {".", PictureFormat::kUnknown},
      {".webp", PictureFormat::kUnknown}, {".jpgx", PictureFormat::kUnknown},
      {".bm", PictureFormat::kUnknown},   {".png ", PictureFormat::kUnknown},
      {".avi", PictureFormat::kUnknown},  {"..bmp", PictureFormat::kUnknown},
  };
  for (const Case& c : cases) {
    // The quotes make empty and space-ended extensions visible in a failure message.
    EXPECT_EQ(PictureFormatFromExtension(c.extension), c.format) << '"' << c.extension << '"';
  }
}

TEST(PictureLoader, RefusesUnknownFormats) {
  // A decodable BMP, so each refusal below comes from the extension alone.
  const Bytes bmp = test::WriteBmp(test::PalettePicture(4, 4, kPalette), {24});
  EXPECT_THROW(DecodePicture(bmp, ".webp"), DecodeError);
  EXPECT_THROW(DecodePicture(bmp, ""), DecodeError);
#ifndef _WIN32
  // Metafiles need GDI.
  EXPECT_THROW(DecodePicture(Bytes(200, 1), ".wmf"), DecodeError);
  // Here both metafile extensions throw whatever the bytes.
  EXPECT_THROW(DecodePicture(Bytes(200, 1), ".EMF"), DecodeError);
#endif
}

TEST(PictureLoader, ContentMustMatchTheExtension) {
  const Bytes png = test::EncodePng(test::PalettePicture(4, 4, kPalette), false);
  // The decoder is picked by the extension, not by the bytes, so a PNG under any other picture
  // extension is refused.
  for (const char* extension : {".bmp", ".ico", ".jpg", ".gif", ".tif"}) {
    EXPECT_THROW(DecodePicture(png, extension), DecodeError) << extension;
  }
  EXPECT_NO_THROW(DecodePicture(png, ".png"));
}

TEST(PictureLoader, LoadsFilesLikeBuffers) {
  test::ScratchDir dir;
  const Bitmap32 picture = test::PalettePicture(9, 5, kPalette);
  const Bytes bmp = test::WriteBmp(picture, {8, 1}, kPalette);
  // LoadPicture reads the file and picks the decoder from its name's extension, here upper-case
  // .RLE.
  test::WriteFileBytes(dir / "SSIMG.RLE", bmp);
  const Picture loaded = LoadPicture(dir / "SSIMG.RLE");
  EXPECT_EQ(loaded.bitmap, picture);
  EXPECT_EQ(loaded.bitmap, DecodePicture(bmp, ".rle").bitmap);

  // A missing file and an unknown extension both surface as DecodeError.
  EXPECT_THROW(LoadPicture(dir / "missing.bmp"), DecodeError);
  test::WriteFileBytes(dir / "notes.txt", bmp);
  EXPECT_THROW(LoadPicture(dir / "notes.txt"), DecodeError);
  DecodeOptions small_files;
  // A file-size limit below this file's size refuses the same file that loaded by default above.
  small_files.limits.max_file_bytes = 100;
  EXPECT_THROW(LoadPicture(dir / "SSIMG.RLE", small_files), DecodeError);
}

// The same 40 × 30 picture in every format is refused by a 1000-pixel limit
// and by a 39-pixel side limit, and accepted by default.
TEST(PictureLoader, EveryDecoderHonoursTheLimits) {
  // 40 × 30 is 1200 pixels, over the 1000-pixel limit, and 40 is wider than the 39-pixel side
  // limit.
  const Bitmap32 picture = test::PalettePicture(40, 30, kPalette);
  std::vector<uint8_t> grey(40 * 30, 128);
  struct Case {
    const char* extension;
    Bytes file;
  };
  std::vector<uint8_t> indexes(40 * 30, 1);
  const Case cases[] = {
      {".bmp", test::WriteBmp(picture, {24})},
      {".ico", test::WriteIco({{40, 30, 24, test::WriteIconDib(picture, 24, {})}})},
      {".jpg", test::EncodeJpeg(picture, 80, false)},
      {".png", test::EncodePng(picture, false)},
      {".gif", test::EncodeGif({40, 30, 0, 0, 40, 30, kPalette}, indexes)},
      {".tif", test::EncodeTiff(40, 30, grey, {COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 8, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    // The default options accept every file, so each throw below comes from its lowered limit.
    EXPECT_EQ(DecodePicture(c.file, c.extension).bitmap.width(), 40);
    DecodeOptions few_pixels;
    few_pixels.limits.max_pixels = 1000;
    EXPECT_THROW(DecodePicture(c.file, c.extension, few_pixels), DecodeError);
    DecodeOptions narrow;
    narrow.limits.max_side = 39;
    EXPECT_THROW(DecodePicture(c.file, c.extension, narrow), DecodeError);
  }
}

// Working memory beyond the bitmap: libjpeg's coefficient buffers of a
// progressive picture, libtiff's strip buffers.
TEST(PictureLoader, WorkMemoryLimitReachesTheLibraries) {
  std::vector<uint8_t> grey(4000 * 30, 77);
  struct Case {
    const char* extension;
    Bytes file;
    int64_t too_little;
  };
  // Each too_little value, 1 << 20 = 1 MiB for the progressive JPEG and 8000 bytes for the TIFF of
  // 4000-byte rows, is below what that file needs, while the defaults decode it.
  const Case cases[] = {
      {".jpg", test::EncodeJpeg(test::PhotoPicture(1000, 800), 80, true), 1 << 20},
      {".tif", test::EncodeTiff(4000, 30, grey, {COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 1}), 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_NO_THROW(DecodePicture(c.file, c.extension));
    DecodeOptions options;
    options.limits.max_work_bytes = c.too_little;
    EXPECT_THROW(DecodePicture(c.file, c.extension, options), DecodeError);
  }
}

TEST(PictureLoader, SizeHintLeavesOtherFormatsAtFullSize) {
  DecodeOptions options;
  options.target_width = 10;
  options.target_height = 10;
  // The 10 × 10 target is ignored for PNG, which still decodes at 200 × 100.
  const Picture p = DecodePicture(test::EncodePng(test::PhotoPicture(200, 100), false), ".png", options);
  EXPECT_EQ(p.bitmap.width(), 200);
  EXPECT_EQ(p.bitmap.height(), 100);
}

TEST(DrawPicture, CopiesOpaquePicturesAndBlendsTransparentOnes) {
  Picture picture;
  picture.bitmap.SetSize(2, 1);
  picture.bitmap.SetPixel(0, 0, 0x00FF0000);  // alpha 0
  picture.bitmap.SetPixel(1, 0, 0x80FFFFFF);  // half white
  struct Case {
    PictureAlpha alpha;
    Color32 first, second;
  };
  // Half white over 0xFF000040: alpha 0x80 is about one half, so red and green become 0x80 and
  // blue 0x40 + 191 × 128 / 255 ≈ 0xA0.
  const Case cases[] = {
      // Opaque and stored-alpha pictures ignore their alpha.
      {PictureAlpha::kOpaque, 0xFFFF0000, 0xFFFFFFFF},
      {PictureAlpha::kStored, 0xFFFF0000, 0xFFFFFFFF},
      // Over opaque blue 0xFF000040: nothing, then half white.
      {PictureAlpha::kTransparency, 0xFF000040, 0xFF8080A0},
  };
  for (const Case& c : cases) {
    picture.alpha = c.alpha;
    Bitmap32 target(3, 2);
    target.Fill(0xFF000040);
    // Drawn at (1, 1) on a 3 × 2 target, the two-pixel picture covers only (1, 1) and (2, 1).
    DrawPicture(picture, target, 1, 1);
    // Pixels outside the drawn area keep the fill.
    EXPECT_EQ(target.GetPixel(0, 1), 0xFF000040u);
    EXPECT_EQ(target.GetPixel(1, 1), c.first);
    EXPECT_EQ(target.GetPixel(2, 1), c.second);
    EXPECT_EQ(target.GetPixel(1, 0), 0xFF000040u);
  }
}

TEST(DrawPicture, ClipsAtEveryEdge) {
  Picture picture;
  picture.bitmap = test::PalettePicture(4, 4, kPalette);
  struct Case {
    int32_t x, y;
  };
  // The INT32_MAX, INT32_MIN case puts the picture far outside in both directions, so the target
  // must stay untouched.
  for (const Case c : {Case{-2, -3}, Case{3, 2}, Case{-10, 0}, Case{100, 100}, Case{INT32_MAX, INT32_MIN}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Bitmap32 target(5, 5);
    DrawPicture(picture, target, c.x, c.y);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        // The offsets are taken in 64 bits since y − INT32_MIN would overflow 32.
        const int64_t sx = int64_t{x} - c.x, sy = int64_t{y} - c.y;
        const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        // Drawn pixels come out opaque, hence the OR with 0xFF000000; the rest keep the new
        // target's 0.
        const Color32 want = inside ? picture.bitmap.GetPixel(int32_t(sx), int32_t(sy)) | 0xFF000000u : 0;
        EXPECT_EQ(target.GetPixel(x, y), want) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace lf
