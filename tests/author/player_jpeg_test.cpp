// Photographs at the edges of what the player decodes are packed exactly as
// the player shows them, or refused where it shows nothing.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <optional>
#include <string>

#include "author/jpeg_fixtures.h"
#include "author/jpeg_read.h"
#include "author/orientation.h"
#include "author/picture_fixtures.h"
#include "codec/picture.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

// The player's picture of a JPEG file, or its reason for showing none.
struct Shown {
  std::optional<Bitmap32> picture;
  std::string refusal;
};

Shown AsThePlayerShows(const Bytes& jpeg) {
  try {
    return {DecodePicture(jpeg, ".jpg").bitmap, ""};
  } catch (const DecodeError& e) {
    return {std::nullopt, e.what()};
  }
}

TEST(PlayerJpegs, ArePackedOrRefusedExactlyAsThePlayerShowsThem) {
  JpegRecipe whole_blocks;  // 64 x 48, 4:2:0: every turn can be lossless
  JpegRecipe part_blocks;
  part_blocks.width = 61, part_blocks.height = 37;
  JpegRecipe three_by_one = part_blocks;
  three_by_one.h[0] = 3, three_by_one.v[0] = 1;
  JpegRecipe mixed = whole_blocks;  // chroma planes of two resolutions
  mixed.h[2] = 2, mixed.v[2] = 2;
  JpegRecipe scans_100 = whole_blocks, scans_101 = whole_blocks;
  scans_100.scans = 100, scans_101.scans = 101;
  JpegRecipe plain_cmyk = part_blocks;
  plain_cmyk.cmyk = true, plain_cmyk.adobe_marker = false;
  const Bytes whole = LibjpegFile(whole_blocks);

  const struct {
    const char* what;
    Bytes file;
    int orientation;
    // Of the packed picture from the player's, turned: a lossless turn is
    // off by the rounding of chroma upsampling only, which differs between
    // rows and columns.
    int tolerance;
    int stored_sampling;   // TJSAMP_* of a file encoded again, -1: not checked
  } cases[] = {
      {"3 x 1 sampling", LibjpegFile(three_by_one), 1, 0, -1},
      {"3 x 1 sampling, turned", LibjpegFile(three_by_one), 6, 12, TJSAMP_422},
      {"mixed sampling, turned", LibjpegFile(mixed), 8, 12, TJSAMP_444},
      {"junk before the end", WithJunkBeforeEnd(whole, 100), 1, 0, -1},
      {"junk before the end, turned", WithJunkBeforeEnd(whole, 100), 6, 2, -1},
      {"junk before the end, turned, partial blocks", WithJunkBeforeEnd(LibjpegFile(part_blocks), 100), 3, 12,
       TJSAMP_420},
      {"100 scans, turned", LibjpegFile(scans_100), 6, 2, -1},
      {"101 scans, turned", LibjpegFile(scans_101), 6, 0, -1},
      {"cut short, turned", Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() * 2 / 3)), 6, 0,
       -1},
      {"CMYK without Adobe's marker, turned", LibjpegFile(plain_cmyk), 6, 12, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = c.orientation == kUpright ? c.file : WithExif(c.file, c.orientation);
    const Shown original = AsThePlayerShows(file);
    if (!original.picture) {
      const std::string message = PackRefusal("photo.jpg", file);
      EXPECT_NE(message.find("photo.jpg: cannot store the picture: " + original.refusal), std::string::npos)
          << message;
      continue;
    }
    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / "photo.jpg", file);
    const Bytes stored = test::ReadFileBytes(PackAndExtract(dir.path(), work.path()).item);
    if (c.orientation == kUpright) {
      EXPECT_EQ(stored, file);
      continue;
    }
    const Shown packed = AsThePlayerShows(stored);
    ASSERT_TRUE(packed.picture.has_value()) << packed.refusal;
    EXPECT_LE(MaxDifference(*packed.picture, TurnUpright(*original.picture, c.orientation)), c.tolerance);
    if (c.stored_sampling >= 0) {
      EXPECT_EQ(ReadJpegInfo(stored).subsampling, c.stored_sampling);
    }
  }
}

}  // namespace
}  // namespace lf::author
