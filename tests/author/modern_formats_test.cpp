/*
 * Tests how packing handles WebP, HEIC and AVIF pictures. Each is stored in the payload as JPEG,
 * or as PNG when it has transparency, and must look like its source both when extracted and when
 * rendered by the lumaframer executable. The fixtures are WebP files encoded here by libwebp and
 * HEIC and AVIF files made at build time, all from one source PNG. Further tests check that half
 * of each file is refused with the file's name, that one damaged AVIF is freed when it fails to
 * decode, and which uses accept these extensions.
 */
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
  // libwebp allocates `out` and returns its size, with 0 meaning failure, which gives empty bytes.
  // The stride is four bytes per BGRA pixel, and lossy encoding uses quality 95.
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
  // PackSaver gets "saver" and the command reads "saver.scr", so the pack is expected to add the
  // extension.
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
  // The render must exit with status 0 and leave item.png for the comparison.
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
  // The tolerance is the largest MaxDifference allowed: 12 for lossless WebP, which still passes
  // through JPEG storage, and 24 for the lossy sources.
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
  // PNG storage is lossless, so the extracted pixels must equal the source exactly.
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

// A damaged AVIF, found by fuzzing, whose colour description libheif fills
// in and then reports as unreadable: the description is freed all the same
// (the sanitizer build's leak check fails otherwise).
TEST(ModernFormats, AColourDescriptionThatCannotBeReadIsFreed) {
  const std::string file =
    "\x00\x00\x00\x1C\x66\x74\x79\x70\x61\x76\x69\x66\x00\x00\x00\x00"
    "\x61\x76\x69\x66\x6D\x69\x66\x31\x6D\x69\x61\x66\x00\x00\x00\xEA"
    "\x6D\x65\x74\x61\x00\x00\x00\x00\x00\x00\x00\x21\x68\x64\x6C\x72"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x70\x69\x63\x74\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0E\x70\x69\x74"
    "\x6D\x00\x00\x00\x00\x00\x01\x00\x00\x00\x22\x69\x6C\x6F\x63\x00"
    "\x00\x00\x00\x44\x40\x00\x01\x00\x01\x00\x00\x00\x00\x01\x0E\x00"
    "\x01\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x23\x69\x69\x6E"
    "\x66\x00\x00\x00\x00\x00\x01\x00\x00\x00\x15\x69\x6E\x66\x65\x02"
    "\x00\x00\x00\x00\x01\x00\x00\x61\x76\x30\x31\x00\x00\x00\x00\x6A"
    "\x69\x70\x72\x70\x00\x00\x00\x4B\x69\x70\x63\x6F\x00\x00\x00\x13"
    "\x63\x6F\x6C\x72\x6E\x63\x6C\x78\x00\x02\x00\x03\x00\x06\x80\x00"
    "\x00\x00\x0C\x61\x76\x31\x43\x81\x00\x0C\x00\x00\x00\x00\x14\x69"
    "\x73\x70\x65\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x0C\x00"
    "\x00\x00\x10\x70\x69\x78\x69\x00\x00\x00\x00\x03\x08\x08\x08\x00"
    "\x00\x00\x17\x69\x70\x6D\x61\x00\x00\x00\x00\x00\x00\x00\x01\x00"
    "\x01\x04\x81\x82\x03\x84\x00\x00\x00\x48\x6D\x64\x61\x74\x12\x00"
    "\x0A\x09\x18\x0C\xFE\xD8\x20\x40\x40\xD0\x80\x32\x31\x18\x00\x0A"
    "\x28\xA2\x84\x00\x31\x9C\x8B\x72\x81\xE6\xE1\x11\x97\x31\xED\xB2"
    "\xAB\xB9\x62\xBE\x9C\xC7\x86\xEA\xC1\x70\x7C\x70\x0A\xD0\x51\x65"
    "\x3A\x8F\xF5\x0B\xDD\x2C\x5B\x8B\x78\x69\x00\x21\x72\xD3";
  try {
    // A DecodeError is expected and swallowed; the test passes if nothing crashes and the leak
    // check finds nothing.
    DecodeModernPicture({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, ".heic", DecodeLimits{});
  } catch (const DecodeError&) {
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
  // The check looks at the RIFF and WEBP signatures at bytes 0-3 and 8-11; the four size bytes
  // between them do not matter, and the same bytes do not fit ".heic".
  EXPECT_TRUE(ContentFitsExtension(".webp", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}));
  EXPECT_FALSE(ContentFitsExtension(".heic", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}));
}

}  // namespace
}  // namespace lf::author
