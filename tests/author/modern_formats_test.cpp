#include <gtest/gtest.h>
#include <webp/encode.h>
#ifndef _WIN32
#include <libheif/heif.h>
#endif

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

#ifndef _WIN32
// `b` encoded by libheif's HEVC or AV1 encoder; empty when it has none.
Bytes HeifOf(const Bitmap32& b, heif_compression_format format, const fs::path& file) {
  if (!heif_have_encoder_for_format(format)) return {};
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  EXPECT_EQ(heif_context_get_encoder_for_format(context, format, &encoder).code, heif_error_Ok);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image* image = nullptr;
  heif_image_create(b.width(), b.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, b.width(), b.height(), 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int32_t y = 0; y < b.height(); ++y)
    for (int32_t x = 0; x < b.width(); ++x) {
      uint8_t* p = plane + static_cast<ptrdiff_t>(y) * stride + 3 * x;
      p[0] = static_cast<uint8_t>(RedOf(b.row(y)[x]));
      p[1] = static_cast<uint8_t>(GreenOf(b.row(y)[x]));
      p[2] = static_cast<uint8_t>(BlueOf(b.row(y)[x]));
    }
  EXPECT_EQ(heif_context_encode_image(context, image, encoder, nullptr, nullptr).code, heif_error_Ok);
  EXPECT_EQ(heif_context_write_to_file(context, file.string().c_str()).code, heif_error_Ok);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return test::ReadFileBytes(file);
}
#endif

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

std::vector<Fixture> Fixtures(const Bitmap32& source, const fs::path& scratch) {
  std::vector<Fixture> fixtures = {{"lossless.webp", WebpOf(source, true), ".jpg", 12},
                                   {"lossy.webp", WebpOf(source, false), ".jpg", 24}};
#ifndef _WIN32
  const Bytes heic = HeifOf(source, heif_compression_HEVC, scratch / "x.heic");
  const Bytes avif = HeifOf(source, heif_compression_AV1, scratch / "x.avif");
  EXPECT_FALSE(heic.empty()) << "libheif has no HEVC encoder";
  EXPECT_FALSE(avif.empty()) << "libheif has no AV1 encoder";
  fixtures.push_back({"phone.heic", heic, ".jpg", 24});
  fixtures.push_back({"web.avif", avif, ".jpg", 24});
#else
  (void)scratch;
#endif
  return fixtures;
}

TEST(ModernFormats, PicturesAreStoredAsJpegAndShowAsTheirSource) {
  const Bitmap32 source = Pattern(40, 30, false);
  test::ScratchDir scratch;
  for (const Fixture& f : Fixtures(source, scratch.path())) {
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
  const Bitmap32 source = Pattern(40, 30, false);
  test::ScratchDir scratch;
  for (const Fixture& f : Fixtures(source, scratch.path())) {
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

#ifdef _WIN32
TEST(ModernFormats, TheWindowsCommandRefusesHeicNamingTheFormat) {
  const Bytes heic = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0,
                      'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
  const std::string message = PackRefusal("phone.heic", heic);
  EXPECT_NE(message.find("phone.heic: cannot store the picture"), std::string::npos) << message;
  EXPECT_NE(message.find("does not read HEIC pictures"), std::string::npos) << message;
  EXPECT_NE(message.find("Linux"), std::string::npos) << message;
}
#endif

}  // namespace
}  // namespace lf::author
