// The items' thumbnails: upright, in sRGB, cached in the project, the ones
// asked for before the background's.

#include "studio/thumbnails.h"

#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <chrono>

#include "author/colour_convert.h"
#include "author/picture_fixtures.h"
#include "author/turbojpeg_io.h"
#include "codec/picture.h"
#include "studio/project.h"
#include "studio/thumbnail_make.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

namespace fs = std::filesystem;
using author::Bytes;
using namespace std::chrono_literals;

// Near compares only the low three bytes of two pixels, so the top byte of these constants never
// decides a test.
constexpr uint32_t kRed = 0xFFE01010u, kBlue = 0xFF1010E0u;

// Left half red, right half blue.
Bitmap32 Halves(int32_t w, int32_t h) {
  // Halves(4, 1) gives columns 0 and 1 kRed and columns 2 and 3 kBlue; with an odd width, the
  // middle column x == w / 2 is blue.
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.row(y)[x] = x < w / 2 ? kRed : kBlue;
  return b;
}

// True when each of the three low bytes differs by at most `tolerance`. The wide default lets JPEG
// loss and resampling pass while red and blue stay far apart.
bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// `jpeg` with `icc` in one APP2 chunk after SOI.
Bytes WithProfile(const Bytes& jpeg, const Bytes& icc) {
  Bytes app2 = {0xFF, 0xE2};
  // The length field counts itself: 2 bytes for the field, 12 for the NUL-terminated identifier, 2
  // for the chunk number and chunk count, and then the profile. It is written big-endian.
  const size_t length = 2 + 12 + 2 + icc.size();
  app2.push_back(static_cast<uint8_t>(length >> 8));
  app2.push_back(static_cast<uint8_t>(length));
  for (char c : std::string_view("ICC_PROFILE\0", 12)) app2.push_back(static_cast<uint8_t>(c));
  app2.insert(app2.end(), {1, 1});
  app2.insert(app2.end(), icc.begin(), icc.end());
  Bytes out = jpeg;
  // Offset 2 is just past the two-byte SOI marker, so the profile comes before every other
  // segment.
  out.insert(out.begin() + 2, app2.begin(), app2.end());
  return out;
}

TEST(Thumbnail, APhotographStandsUprightAndFitsItsBox) {
  test::ScratchDir dir;
  // Orientation 6: the stored picture turns a quarter clockwise, its left
  // side on top.
  test::WriteFileBytes(dir / "turned.jpg", author::WithExif(author::JpegOf(Halves(640, 320), TJSAMP_444), 6));
  const Bitmap32 t = ThumbnailPicture(dir / "turned.jpg", 128);
  // Turned upright, the 640x320 picture is 320x640, and fitted to 128 it becomes 64x128. Its
  // stored left half, which is red, is now on top, so row 20 is red and row 108 is blue.
  ASSERT_EQ(t.width(), 64);
  ASSERT_EQ(t.height(), 128);
  EXPECT_TRUE(Near(t.row(20)[32], kRed));
  EXPECT_TRUE(Near(t.row(108)[32], kBlue));
  // A small picture stays its size; the JPEG made of it decodes.
  test::WriteFileBytes(dir / "small.jpg", author::JpegOf(Halves(40, 30), TJSAMP_444));
  const Bytes jpeg = MakeThumbnail(dir / "small.jpg", 256);
  const Picture back = DecodePicture(jpeg, ".jpg");
  EXPECT_EQ(back.width, 40);
  EXPECT_EQ(back.height, 30);
}

TEST(Thumbnail, ColoursOfAnotherProfileAreShownInSrgb) {
  test::ScratchDir dir;
  const Bytes p3 = author::ProfileWithSrgbCurve({0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290});
  const Bytes plain = author::JpegOf(Halves(64, 64), TJSAMP_444);
  test::WriteFileBytes(dir / "plain.jpg", plain);
  test::WriteFileBytes(dir / "p3.jpg", WithProfile(plain, p3));
  const Bitmap32 srgb = ThumbnailPicture(dir / "plain.jpg", 64);
  // The expected picture is the untagged thumbnail, taken as sRGB and put through the embedded
  // profile's conversion. The test needs a match within 2 and a difference above 10 from the
  // untagged thumbnail, so a thumbnailer that ignored the profile would fail.
  Bitmap32 expected = srgb;
  author::ConvertToSrgb(expected, p3);
  const Bitmap32 converted = ThumbnailPicture(dir / "p3.jpg", 64);
  EXPECT_LE(author::MaxDifference(converted, expected), 2);
  EXPECT_GT(author::MaxDifference(converted, srgb), 10);
}

TEST(Thumbnail, WhatIsNoPictureOrIsDamagedIsNamed) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "song.mp3", {'I', 'D', '3'});
  // SOI and the start of an APP0 segment whose length promises more bytes than follow.
  test::WriteFileBytes(dir / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
  struct Case {
    const char* name;
    int status;
  };
  // A file that is not a picture and a file that does not exist both give 404, while a picture
  // that fails to decode gives 422. Every message must name the file.
  for (const Case c : {Case{"song.mp3", 404}, Case{"broken.jpg", 422}, Case{"none.jpg", 404}}) {
    try {
      MakeThumbnail(dir / c.name, 256);
      ADD_FAILURE() << c.name;
    } catch (const StudioError& e) {
      EXPECT_EQ(e.status(), c.status) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
}

TEST(Thumbnailer, CachedInTheProjectAndMadeAgainWhenThePictureChanges) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "a.jpg", author::JpegOf(Halves(200, 100), TJSAMP_444));
  Thumbnailer thumbs(dir.path(), 2);
  const Bytes first = thumbs.Get(dir / "a.jpg", 256, 30s);
  const fs::path cache = dir / ".lumaframer" / "thumbs";
  // One Get leaves exactly one file in the project's .lumaframer/thumbs folder.
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
  EXPECT_EQ(thumbs.Get(dir / "a.jpg", 256, 30s), first);
  EXPECT_EQ(thumbs.counts().made, 1u);
  // Another picture under the same name.
  test::WriteFileBytes(dir / "a.jpg", author::JpegOf(Halves(300, 100), TJSAMP_444));
  // Moving the modification time 5 s forward makes the change visible even where the file system's
  // clock cannot tell the two writes apart.
  fs::last_write_time(dir / "a.jpg", fs::last_write_time(dir / "a.jpg") + 5s);
  const Picture again = DecodePicture(thumbs.Get(dir / "a.jpg", 256, 30s), ".jpg");
  // The old 200x100 picture fits the box and keeps width 200, but the new 300x100 one shrinks to
  // width 256, so this width proves the thumbnail was made again.
  EXPECT_EQ(again.width, 256);
  EXPECT_EQ(thumbs.counts().made, 2u);
  // A later studio finds it made.
  Thumbnailer later(dir.path(), 1);
  // A new Thumbnailer on the same project serves the file from disk without making it again.
  EXPECT_EQ(later.Get(dir / "a.jpg", 256, 30s).size(), thumbs.Get(dir / "a.jpg", 256, 30s).size());
  EXPECT_EQ(later.counts().made, 0u);
}

TEST(Thumbnailer, AThumbnailAskedForComesBeforeTheBackgroundsAndClosingCancelsTheRest) {
  test::ScratchDir dir;
  const Bytes photo = author::JpegOf(author::Pattern(1600, 1200, false), TJSAMP_420);
  Json items = Json::Array();
  for (int i = 0; i < 40; ++i) {
    std::string name = "p";  // built in steps: GCC 12 warns falsely on "p" + to_string(i)
    name += std::to_string(i) + ".jpg";
    test::WriteFileBytes(dir / name, photo);
    items.Push(Json(name));
  }
  {
    Thumbnailer thumbs(dir.path(), 1);
    thumbs.Prefetch({{"items", items}});
    EXPECT_GT(thumbs.counts().queued, 30u);
    // p39 is the last item queued, yet it must come back within 60 s while more than 30 items are
    // still waiting.
    thumbs.Get(dir / "p39.jpg", 256, 60s);
    // One worker: at most the thumbnail it was making, and this one.
    EXPECT_LE(thumbs.counts().made, 3u);
    EXPECT_GT(thumbs.counts().queued, 30u);
  }  // closed with most still queued: no wait for them
  const size_t kept = static_cast<size_t>(
      std::distance(fs::directory_iterator(dir / ".lumaframer" / "thumbs"), fs::directory_iterator()));
  // Fewer than ten cached files show that closing dropped the queued work instead of finishing it.
  EXPECT_LT(kept, 10u);
  for (const auto& e : fs::directory_iterator(dir / ".lumaframer" / "thumbs"))
    EXPECT_EQ(e.path().extension(), ".jpg");  // no half-written file
}

}  // namespace
}  // namespace lf::studio
