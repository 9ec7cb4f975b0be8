// Every compressed item is deflated at the level its kind's table row gives,
// and still extracts to the bytes it was packed from.

#include <gtest/gtest.h>

#include <string>

#include "author/file_kinds.h"
#include "author/pack.h"
#include "payload/extract.h"
#include "payload/reader.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(LF_SAMPLES_DIR) / "pictures";

// zlib's header keeps a hint of the level in its second byte: 0 for level 1,
// 2 for the default (6).
int LevelHint(const fs::path& saver, const ItemLocation& at) {
  const auto bytes = test::ReadFileBytes(saver);
  // The top two bits of zlib's FLG byte are the level field. For example, a default-level stream
  // starts 0x78 0x9C, and 0x9C >> 6 is 2; a level-1 stream starts 0x78 0x01, giving 0.
  return bytes.at(static_cast<size_t>(at.position) + 1) >> 6;
}

TEST(DeflateLevel, EachKindIsStoredAtItsLevelAndExtractsUnchanged) {
  test::ScratchDir dir;
  fs::create_directories(dir / "items");
  fs::copy(kPictures / "01-sun.jpg", dir / "items" / "a.jpg");
  fs::copy(kPictures / "02-square.png", dir / "items" / "b.png");
  fs::copy(kPictures / "03-triangle.bmp", dir / "items" / "c.bmp");
  fs::copy(kPictures / "05-bounce.avi", dir / "items" / "d.avi");
  // The MP3 track is a ten-byte ID3 tag header followed by 0x55 filler, 4000 bytes in all.
  std::vector<uint8_t> mp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
  mp3.resize(4000, 0x55);
  test::WriteFileBytes(dir / "track.mp3", mp3);
  PackOverrides overrides;
  overrides.music = {fs::path(LF_SAMPLES_DIR) / "chime.wav", dir / "track.mp3"};
  overrides.background = kPictures / "02-square.png";
  PayloadSpec spec = SpecFromFolder(dir / "items", overrides);
  PayloadSpec::Mask mask;
  mask.record.mask_format = 0;
  mask.data = ItemData::FromFile(kPictures / "03-triangle.bmp");
  spec.masks.push_back(mask);
  test::WriteFileBytes(dir / "player.exe", {'M', 'Z'});
  const fs::path saver = PackSaver(spec, dir / "player.exe", dir / "out.scr").output;
  const Payload p = ReadPayloadFile(saver);

  struct Case {
    std::string what;
    ItemLocation at;
    fs::path from;
    int hint;
  };
  // Each expected hint follows DeflateLevelOf from the next test: JPEG and PNG take level 1 (hint
  // 0), while bitmap, AVI, WAV, MP3 and the bitmap mask take the default (hint 2). Image indices
  // follow the names a to d, and music indices follow the order of `overrides.music`.
  const Case cases[] = {
      {"JPEG", p.ImageLocation(0), dir / "items" / "a.jpg", 0},
      {"PNG", p.ImageLocation(1), dir / "items" / "b.png", 0},
      {"bitmap", p.ImageLocation(2), dir / "items" / "c.bmp", 2},
      {"AVI clip", p.ImageLocation(3), dir / "items" / "d.avi", 2},
      {"WAV track", p.MusicLocation(0), fs::path(LF_SAMPLES_DIR) / "chime.wav", 2},
      {"MP3 track", p.MusicLocation(1), dir / "track.mp3", 2},
      {"bitmap mask", p.MaskLocation(0), kPictures / "03-triangle.bmp", 2},
      {"PNG background", p.BackgroundLocation(), kPictures / "02-square.png", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevelHint(saver, c.at), c.hint) << c.what;
    // Every case extracts over the same file, so each comparison sees only the current item.
    const fs::path out = dir / "extracted";
    ExtractItem(saver, out, true, c.at.position, c.at.stored_size, c.at.uncompressed_size);
    EXPECT_EQ(test::ReadFileBytes(out), test::ReadFileBytes(c.from)) << c.what;
  }
}

TEST(DeflateLevel, CompressedKindsTakeTheFastLevelAndOthersTheDefault) {
  // ".JPEG" is expected to pass, so the lookup must ignore letter case.
  for (const char* ext : {".jpg", ".JPEG", ".png", ".gif", ".mpg"})
    EXPECT_EQ(DeflateLevelOf(ext), 1) << ext;
  for (const char* ext : {".bmp", ".wav", ".mp3", ".avi", ".tif", ".unknown"})
    EXPECT_EQ(DeflateLevelOf(ext), kDefaultDeflateLevel) << ext;
}

}  // namespace
}  // namespace lf::author
