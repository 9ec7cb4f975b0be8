/*
 * Tests that pictures carrying an orientation tag are stored upright. JPEGs are turned, their EXIF
 * block is kept with orientation set to 1, and their subsampling is kept. TIFFs are turned into
 * PNGs; orientation 1 leaves either format byte for byte. Repacking an extracted result must yield
 * an identical saver. Upright builds each expected picture from the kMeanings table, apart from
 * the code under test. Other tests cover refusals of pictures that cannot be turned and the EXIF
 * orientation parser rejecting malformed blocks.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "author/extract_all.h"
#include "author/jpeg_markers.h"
#include "author/jpeg_upright.h"
#include "author/orientation.h"
#include "author/orientation_tag.h"
#include "author/pack.h"
#include "author/picture_fixtures.h"
#include "codec/picture.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;

// What each orientation means by its definition: where the stored picture's
// first row and first column are seen in the upright picture.
enum Side { kTop, kBottom, kLeft, kRight };
struct Meaning {
  int orientation;
  Side row0, col0;
};
// Orientation n is at index n - 1, so the table must stay in order 1 to 8.
constexpr Meaning kMeanings[] = {{1, kTop, kLeft},    {2, kTop, kRight},    {3, kBottom, kRight},
                                 {4, kBottom, kLeft}, {5, kLeft, kTop},     {6, kRight, kTop},
                                 {7, kRight, kBottom}, {8, kLeft, kBottom}};

// The upright picture for `stored`, from the definition above.
Bitmap32 Upright(const Bitmap32& stored, int orientation) {
  // `orientation` must be 1 to 8; other values index outside the table.
  const Meaning& m = kMeanings[orientation - 1];
  // When the stored first row lands on a side, width and height swap.
  const bool sideways = m.row0 == kLeft || m.row0 == kRight;
  const int32_t w = stored.width(), h = stored.height();
  Bitmap32 out(sideways ? h : w, sideways ? w : h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // For orientation 6 (row 0 right, column 0 top), stored (x, y) goes to u = h - 1 - y and v =
      // x, so the stored top row becomes the rightmost column.
      const int32_t u = sideways ? (m.row0 == kLeft ? y : h - 1 - y) : (m.col0 == kLeft ? x : w - 1 - x);
      const int32_t v = sideways ? (m.col0 == kTop ? x : w - 1 - x) : (m.row0 == kTop ? y : h - 1 - y);
      out.row(v)[u] = stored.row(y)[x];
    }
  return out;
}

Bitmap32 DecodeJpeg(const Bytes& jpeg) {
  Picture p = DecodePicture(jpeg, ".jpg");
  return std::move(p.bitmap);
}

Bytes ExifBlock(const Bytes& jpeg) {
  for (const JpegSegment& s : JpegHeaderSegments(jpeg))
    if (s.marker == 0xE1) return Bytes(jpeg.begin() + static_cast<ptrdiff_t>(s.start), jpeg.begin() + static_cast<ptrdiff_t>(s.start + s.size));
  return {};
}

TEST(UprightPhotographs, JpegsOfEveryOrientationAreStoredUprightWithTheirExif) {
  const struct {
    int32_t w, h;
    int subsampling;
    bool aligned;  // whole blocks: every turn is lossless, the pixels exact
  } sizes[] = {{32, 24, TJSAMP_444, true}, {37, 21, TJSAMP_420, false}};
  for (const auto& size : sizes)
    for (const Meaning& m : kMeanings) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " orientation " +
                   std::to_string(m.orientation));
      test::ScratchDir dir, work, again;
      const Bytes original = WithExif(JpegOf(Pattern(size.w, size.h, size.aligned), size.subsampling), m.orientation);
      test::WriteFileBytes(dir / "photo.jpg", original);
      const Packed first = PackAndExtract(dir.path(), work.path());
      ASSERT_EQ(first.item.extension(), ".jpg");
      const Bytes stored = test::ReadFileBytes(first.item);

      const Bitmap32 expected = Upright(DecodeJpeg(original), m.orientation);
      // Aligned sizes must match exactly; others may be off by 12 levels after re-encoding.
      EXPECT_LE(MaxDifference(DecodeJpeg(stored), expected), size.aligned ? 0 : 12);
      int w = 0, h = 0, subsampling = -1, colorspace = 0;
      tjhandle tj = tjInitDecompress();
      // Only the header is read, to learn the stored subsampling.
      EXPECT_EQ(tjDecompressHeader3(tj, stored.data(), stored.size(), &w, &h, &subsampling, &colorspace), 0);
      tjDestroy(tj);
      EXPECT_EQ(subsampling, size.subsampling);

      // The orientation says 1; the rest of the EXIF block is as it was.
      const auto tag = FindExifOrientation(stored);
      ASSERT_TRUE(tag.has_value());
      EXPECT_EQ(tag->value, 1);
      // A fresh block made with orientation 1 must equal the stored one, so nothing but the tag
      // changed.
      EXPECT_EQ(ExifBlock(stored), ExifBlock(WithExif(JpegOf(Pattern(1, 1, true), size.subsampling), 1)));
      if (m.orientation == 1) {
        EXPECT_EQ(stored, original);
      }

      // Packing the extracted file again changes nothing.
      test::WriteFileBytes(again / "photo.jpg", stored);
      test::ScratchDir work2;
      // The extracted file is already upright, so packing it again must give an identical saver.
      EXPECT_EQ(PackAndExtract(again.path(), work2.path()).saver, first.saver);

      if (m.orientation > 1) {
        // Lossless wherever the size allows; a transpose always does.
        const TurnedJpeg turned = TurnJpegUpright(original, m.orientation);
        // Orientation 5 is a plain transpose and needs no edge trimming, so it is lossless even at
        // the unaligned size.
        EXPECT_EQ(turned.lossless, size.aligned || m.orientation == 5);
      }
    }
}

TEST(UprightPhotographs, TurnedTiffsAreStoredAsUprightPngs) {
  const Bitmap32 stored = Pattern(13, 6, false);
  for (const Meaning& m : kMeanings) {
    SCOPED_TRACE("orientation " + std::to_string(m.orientation));
    test::ScratchDir dir, work, again;
    const Bytes original = TiffFile(dir / "scan.tif", stored, m.orientation);
    const Packed first = PackAndExtract(dir.path(), work.path());
    if (m.orientation == 1) {
      EXPECT_EQ(first.item.extension(), ".tif");
      EXPECT_EQ(test::ReadFileBytes(first.item), original);
      continue;
    }
    ASSERT_EQ(first.item.extension(), ".png");
    // PNG is lossless, so the turned pixels must match the expected ones exactly.
    EXPECT_EQ(MaxDifference(LoadPicture(first.item).bitmap, Upright(stored, m.orientation)), 0);
    fs::copy_file(first.item, again / "scan.png");
    test::ScratchDir work2;
    EXPECT_EQ(PackAndExtract(again.path(), work2.path()).saver, first.saver);
  }
}

TEST(UprightPhotographs, PicturesThatCannotBeTurnedAreRefusedByName) {
  const Bytes good = WithExif(JpegOf(Pattern(16, 16, true), TJSAMP_420), 6);
  Bytes wide = WithExif(JpegOf(Pattern(8, 8, true), TJSAMP_444), 6);
  // The frame header's width beyond the player's 32768 pixels a side.
  for (const JpegSegment& s : JpegHeaderSegments(wide))
    if (s.marker == 0xC0) wide[s.start + 7] = 0x90, wide[s.start + 8] = 0x00;
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"too wide", wide, "sideways.jpg: 36864 x 8 pixels is larger than the player shows"},
      {"cut short", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2)),
       "sideways.jpg: cannot store the picture: JPEG: Premature end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = PackRefusal("sideways.jpg", c.file);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(UprightPhotographs, OrientationTagsAreFoundOnlyWhereTheyAreWellFormed) {
  const Bytes jpeg = WithExif(JpegOf(Pattern(8, 8, true), TJSAMP_444), 6);
  ASSERT_TRUE(FindExifOrientation(jpeg).has_value());
  EXPECT_EQ(FindExifOrientation(jpeg)->value, 6);
  // Counted from the start: 2 bytes of SOI, 4 of APP1 marker and length, and the 6-byte "Exif\0\0"
  // header.
  const size_t exif = 2 + 4 + 6;  // the TIFF structure's start in `jpeg`
  const struct {
    const char* what;
    size_t at;  // offset into the TIFF structure
    uint8_t value;
  } damages[] = {{"byte order", 0, 'X'}, {"magic number", 3, 43}, {"directory beyond the block", 4, 0x7F},
                 {"orientation not a SHORT", 8 + 2 + 12 + 3, 4}, {"two orientation values", 8 + 2 + 12 + 7, 2}};
  for (const auto& d : damages) {
    Bytes damaged = jpeg;
    damaged[exif + d.at] = d.value;
    EXPECT_FALSE(FindExifOrientation(damaged).has_value()) << d.what;
  }
  EXPECT_FALSE(FindExifOrientation(JpegOf(Pattern(8, 8, true), TJSAMP_444)).has_value());
  // Four header bytes with no directory offset after them must give no orientation.
  EXPECT_FALSE(FindTiffOrientation(Bytes{'I', 'I', 42, 0}).has_value());
}

}  // namespace
}  // namespace lf::author
