#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdlib>
#include <string>

#include "author/file_kinds.h"
#include "author/modern_formats.h"
#include "author/pack.h"
#include "author/picture_fixtures.h"
#include "author/png_read.h"
#include "codec/picture.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;

Bytes WebpOf(const Bitmap32& b, bool lossless) {
  uint8_t* out = nullptr;
  const auto* pixels = reinterpret_cast<const uint8_t*>(b.bits());
  const size_t size = lossless ? WebPEncodeLosslessBGRA(pixels, b.width(), b.height(), b.width() * 4, &out)
                               : WebPEncodeBGRA(pixels, b.width(), b.height(), b.width() * 4, 95, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// The picture the HEIC and AVIF fixtures were encoded from: they are made
// by Debian's heif-enc when the tests are built (make_heif_fixtures.py),
// since the Windows command has no HEVC or AV1 encoder.
const fs::path kHeifFixtures = LF_HEIF_FIXTURES;
Bitmap32 FixtureSource() { return ReadPng(kHeifFixtures / "source.png"); }

// The item of a one-picture screen saver as `lumaframer render --item`
// shows it on a screen of the picture's own size.
Bitmap32 Rendered(const fs::path& folder, const fs::path& work, int32_t w, int32_t h) {
  test::WriteFileBytes(work / "player.exe", Bytes{'M', 'Z', 1, 2, 3});
  PackSaver(SpecFromFolder(folder, {}), work / "player.exe", work / "saver");
  const std::string command = std::string("\"") + fs::path(LF_LUMAFRAMER_EXE).make_preferred().string() +
                              "\" render \"" + (work / "saver.scr").string() + "\" --item 0 --size " +
                              std::to_string(w) + "x" + std::to_string(h) + " --out \"" +
                              (work / "item.png").string() + "\" >\"" + (work / "log.txt").string() + "\"";
#ifdef _WIN32
  // cmd.exe drops the outermost pair of quotes of a line that starts with one.
  const std::string line = "\"" + command + "\"";
#else
  const std::string& line = command;
#endif
  EXPECT_EQ(std::system(line.c_str()), 0) << line;
  return ReadPng(work / "item.png");
}

struct Fixture {
  const char* name;
  Bytes file;
  const char* stored_ext;
  int tolerance;
};

std::vector<Fixture> Fixtures(const Bitmap32& source) {
  return {{"lossless.webp", WebpOf(source, true), ".jpg", 12},
          {"lossy.webp", WebpOf(source, false), ".jpg", 24},
          {"phone.heic", test::ReadFileBytes(kHeifFixtures / "phone.heic"), ".jpg", 24},
          {"web.avif", test::ReadFileBytes(kHeifFixtures / "web.avif"), ".jpg", 24}};
}

TEST(ModernFormats, PicturesAreStoredAsJpegAndShowAsTheirSource) {
  const Bitmap32 source = FixtureSource();
  for (const Fixture& f : Fixtures(source)) {
    SCOPED_TRACE(f.name);
    test::ScratchDir dir, work, render;
    test::WriteFileBytes(dir / f.name, f.file);
    const Packed packed = PackAndExtract(dir.path(), work.path());
    EXPECT_EQ(packed.item.extension(), f.stored_ext);
    EXPECT_LE(MaxDifference(LoadPicture(packed.item).bitmap, source), f.tolerance);
    EXPECT_LE(MaxDifference(Rendered(dir.path(), render.path(), source.width(), source.height()), source), f.tolerance);
  }
}

TEST(ModernFormats, TransparencyIsKeptInAPng) {
  Bitmap32 source = Pattern(40, 30, false);
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 40; ++x) source.row(y)[x] = (source.row(y)[x] & 0xFFFFFFu) | 0x40000000u;
  test::ScratchDir dir, work;
  test::WriteFileBytes(dir / "sticker.webp", WebpOf(source, true));
  const Packed packed = PackAndExtract(dir.path(), work.path());
  ASSERT_EQ(packed.item.extension(), ".png");
  const Picture p = LoadPicture(packed.item);
  EXPECT_EQ(p.alpha, PictureAlpha::kTransparency);
  EXPECT_EQ(p.bitmap, source);
}

TEST(ModernFormats, DamagedFilesAreRefusedByName) {
  const Bitmap32 source = FixtureSource();
  for (const Fixture& f : Fixtures(source)) {
    SCOPED_TRACE(f.name);
    const std::string message =
        PackRefusal(f.name, Bytes(f.file.begin(), f.file.begin() + static_cast<ptrdiff_t>(f.file.size() / 2)));
    EXPECT_NE(message.find(std::string(f.name) + ": cannot store the picture"), std::string::npos) << message;
  }
}

TEST(ModernFormats, TheirExtensionsAreAcceptedForItemsAndBackgroundsOnly) {
  for (const char* ext : {".heic", ".HEIF", ".avif", ".webp"}) {
    const fs::path file = std::string("x") + ext;
    EXPECT_TRUE(AcceptedExtension(file, Use::kPicture)) << ext;
    EXPECT_TRUE(AcceptedExtension(file, Use::kBackground)) << ext;
    EXPECT_FALSE(AcceptedExtension(file, Use::kBanner)) << ext;
    EXPECT_FALSE(AcceptedExtension(file, Use::kMask)) << ext;
    EXPECT_FALSE(IsPictureExtension(ext)) << ext;  // never in a payload: stored as JPEG or PNG
  }
  EXPECT_TRUE(ContentFitsExtension(".webp", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}));
  EXPECT_FALSE(ContentFitsExtension(".heic", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}));
}

}  // namespace
}  // namespace lf::author
