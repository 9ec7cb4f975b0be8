/*
 * Tests the three steps behind the banner strip: PictureExtensionOf names a decoder from a
 * buffer's leading bytes, ReadBanner decodes the banner stored in a saver's payload or yields
 * nothing, and ComposeBanner centres the picture in a strip of given size, scaling it by dpi / 96
 * and showing kFace wherever nothing covers. RedArea measures a composed strip by the bounding box
 * of its kRed pixels.
 */
#include "config/banner.h"

#include <gtest/gtest.h>

#include "payload/payload_fixture.h"
#include "support/test_files.h"

namespace lf {
namespace {

constexpr Color32 kFace = 0xFFF0F0F0u;
constexpr Color32 kRed = 0xFFFF0000u;

TEST(Banner, TheFirstBytesNameTheDecoder) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view head;
    std::string_view extension;
  } cases[] = {
      {"BM\x36\x00"sv, ".bmp"}, {"\xFF\xD8\xFF\xE0"sv, ".jpg"}, {"\x89PNG\r\n\x1A\n"sv, ".png"},
      {"GIF89a"sv, ".gif"},     {"GIF87a"sv, ".gif"},           {"II*\0"sv, ".tif"},
      {"MM\0*"sv, ".tif"},      {"\0\0\1\0\1\0"sv, ".ico"},      {"\xD7\xCD\xC6\x9A"sv, ".wmf"},
      {"B"sv, ""},              {""sv, ""},                     {"MZ\x90\0"sv, ""},
  };
  // Unrecognised or too short heads give an empty extension.
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes(c.head.begin(), c.head.end());
    EXPECT_EQ(PictureExtensionOf(bytes), c.extension) << c.head;
  }
  std::vector<uint8_t> emf(44, 0);
  // An EMF is recognised here by 1 in the first byte and " EMF" at offset 40 of a 44-byte buffer.
  emf[0] = 1;
  std::copy_n(" EMF", 4, emf.begin() + 40);
  EXPECT_EQ(PictureExtensionOf(emf), ".emf");
}

TEST(Banner, ReadFromThePayloadOrNone) {
  test::ScratchDir dir;
  // The pixel function gives no alpha byte, hence the OR with 0xFF000000 when comparing below.
  const auto red = [](int32_t, int32_t) { return 0xFF0000u; };
  const struct {
    const char* name;
    std::optional<std::vector<uint8_t>> banner;
    bool shown;
  } cases[] = {
      {"a bitmap", test::Bmp24File(20, 10, red), true},
      {"no banner", std::nullopt, false},
      {"no picture", test::Bytes("not a picture at all"), false},
      {"a damaged bitmap", [&] { auto b = test::Bmp24File(20, 10, red); b.resize(40); return b; }(), false},
  };
  std::filesystem::path first;
  for (const auto& c : cases) {
    PayloadSpec spec = test::SmallSpec();
    if (c.banner) spec.banner = ItemData::FromBytes(*c.banner);
    const auto folder = dir / c.name;
    std::filesystem::create_directory(folder);
    const auto saver = test::WriteSaver(folder, spec);
    // The first case, the intact bitmap, is kept to check the decoded picture afterwards.
    if (first.empty()) first = saver;
    const Payload payload = ReadPayloadFile(saver, ReadScope::kHeaderAndStrings);
    // A missing, non-picture or truncated banner yields no picture rather than an error.
    EXPECT_EQ(ReadBanner(saver, payload).has_value(), c.shown) << c.name;
  }
  const Payload payload = ReadPayloadFile(first, ReadScope::kHeaderAndStrings);
  const auto picture = ReadBanner(first, payload);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bitmap.width(), 20);
  EXPECT_EQ(picture->bitmap.GetPixel(3, 3) | 0xFF000000u, kRed);
  // A program file that is gone leaves the strip empty.
  EXPECT_FALSE(ReadBanner(dir / "missing.scr", payload));
}

// Which pixels of a composed strip show the picture.
Rect RedArea(const Bitmap32& strip) {
  // Starts inverted, with right and bottom at 0, so a strip with no red returns {width, height, 0,
  // 0}.
  Rect r{strip.width(), strip.height(), 0, 0};
  for (int32_t y = 0; y < strip.height(); ++y) {
    for (int32_t x = 0; x < strip.width(); ++x) {
      if (strip.GetPixel(x, y) != kRed) continue;
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    }
  }
  return r;
}

TEST(Banner, CentredInItsFrameAtItsSizeScaledWithTheDpi) {
  const struct {
    int32_t picture_w, picture_h;
    uint32_t dpi;
    int32_t strip_w, strip_h;
    Rect red;
  } cases[] = {
      {100, 20, 96, 468, 60, {184, 20, 284, 40}},
      {100, 20, 192, 936, 120, {368, 40, 568, 80}},
      {468, 60, 96, 468, 60, {0, 0, 468, 60}},
      {600, 100, 96, 468, 60, {0, 0, 468, 60}},  // larger: its middle, clipped
      {600, 100, 192, 936, 120, {0, 0, 936, 120}},
  };
  // At 96 DPI a 100 × 20 picture sits at ((468 − 100) / 2, (60 − 20) / 2) = (184, 20); at 192 it
  // grows to 200 × 40 in a 936 × 120 strip, at (368, 40). A larger picture fills the whole strip.
  for (const auto& c : cases) {
    Picture picture;
    picture.width = c.picture_w;
    picture.height = c.picture_h;
    picture.bitmap.SetSize(c.picture_w, c.picture_h);
    picture.bitmap.Fill(kRed);
    const Bitmap32 strip = ComposeBanner(&picture, c.strip_w, c.strip_h, c.dpi, kFace);
    ASSERT_EQ(strip.width(), c.strip_w);
    EXPECT_EQ(RedArea(strip), c.red) << c.picture_w << "x" << c.picture_h << " at " << c.dpi;
    // The top-left corner shows red only when the picture reaches the strip's left edge.
    EXPECT_EQ(strip.GetPixel(0, 0), c.red.left == 0 ? kRed : kFace);
  }
  // Transparent pixels show the face; no picture leaves the frame empty.
  Picture clear;
  clear.width = clear.height = 10;
  clear.bitmap.SetSize(10, 10);
  clear.alpha = PictureAlpha::kTransparency;
  for (const Picture* p : {static_cast<const Picture*>(&clear), static_cast<const Picture*>(nullptr)}) {
    const Bitmap32 strip = ComposeBanner(p, 468, 60, 144, kFace);
    EXPECT_EQ(RedArea(strip), (Rect{468, 60, 0, 0}));
    EXPECT_EQ(strip.GetPixel(234, 30), kFace);
  }
}

}  // namespace
}  // namespace lf
