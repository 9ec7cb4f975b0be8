// JPEG, PNG, GIF and TIFF pictures written by their own libraries.

#include <gtest/gtest.h>

#include <cstdlib>

#include <png.h>
#include <tiffio.h>

#include "codec/fixtures.h"
#include "codec/picture.h"

namespace lf {
namespace {

using test::Bytes;

// Flat 16 × 16 blocks line up with JPEG's MCUs and come back nearly exact.
Bitmap32 BlockPicture(int32_t width, int32_t height) {
  // Block (bx, by) takes colour (bx + 3·by) mod 8: neighbours differ by 1 across, 3 down and 2 or
  // 4 diagonally, none a multiple of 8, so touching blocks never share a colour.
  const Color32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                             0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00C0C0};
  Bitmap32 b(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) b.SetPixel(x, y, colours[(x / 16 + 3 * (y / 16)) % 8]);
  return b;
}

// Over the pixels at least `margin` away from a block edge: smoothed chroma
// blends neighbouring blocks near their edges.
int MaxChannelDifference(const Bitmap32& a, const Bitmap32& b, int32_t margin) {
  // Iterates over `a`'s size, so `b` must be at least as large.
  int most = 0;
  for (int32_t y = 0; y < a.height(); ++y)
    for (int32_t x = 0; x < a.width(); ++x) {
      // A pixel's distance to its block edge is min(x mod 16, 15 − x mod 16); with margin 2, only
      // x mod 16 in 2..13 is compared, and likewise for y.
      if (std::min(x % 16, 15 - x % 16) < margin || std::min(y % 16, 15 - y % 16) < margin) continue;
      const Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      // Compares all four bytes, alpha included.
      for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
      }
    }
  return most;
}

TEST(JpegDecoder, DecodesRgbGreyAndCmykPictures) {
  struct Case {
    const char* name;
    test::JpegKind kind;
    bool progressive;
  };
  const Case cases[] = {
      {"baseline RGB", test::JpegKind::kRgb, false},
      {"progressive RGB", test::JpegKind::kRgb, true},
      {"grey", test::JpegKind::kGrey, false},
      {"CMYK", test::JpegKind::kCmyk, false},
  };
  // 64 × 48 is 4 × 3 whole blocks, so each block fills whole MCUs.
  const Bitmap32 picture = BlockPicture(64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 expected = picture;
    // A grey encode is expected to give, in each pixel, the source pixel's green value as its grey
    // level.
    if (c.kind == test::JpegKind::kGrey) {
      for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
          const uint32_t g = GreenOf(picture.GetPixel(x, y));
          expected.SetPixel(x, y, Argb(255, g, g, g));
        }
    }
    // Quality 95 keeps the block centres within the tolerance of 6 checked below.
    const Picture decoded = DecodePicture(test::EncodeJpeg(picture, 95, c.progressive, c.kind), ".jpg");
    EXPECT_EQ(decoded.format, PictureFormat::kJpeg);
    EXPECT_EQ(decoded.alpha, PictureAlpha::kOpaque);
    ASSERT_EQ(decoded.bitmap.width(), 64);
    ASSERT_EQ(decoded.bitmap.height(), 48);
    EXPECT_LE(MaxChannelDifference(decoded.bitmap, expected, 2), 6);
  }
}

// A hint picks the smallest reduced decode that still covers both target sides; the expected sizes
// are 1, 1/2, 1/4 or 1/8 of 1000 × 800, e.g. 300 × 200 gets 1/2 because 1/4 (250 × 200) is
// narrower than 300.
TEST(JpegDecoder, SizeHintPicksTheSmallestScaleStillCoveringTheTarget) {
  struct Case {
    int32_t target_width, target_height;
    int32_t width, height;  // of the decoded bitmap
  };
  const Case cases[] = {
      {0, 0, 1000, 800},     // no hint
      {1920, 1080, 1000, 800},  // larger than the picture
      {1000, 800, 1000, 800},
      {500, 400, 500, 400},  // exactly half
      {501, 100, 1000, 800},  // half would be one pixel short
      {300, 200, 500, 400},
      {240, 200, 250, 200},
      {100, 100, 125, 100},  // 1/8 is the smallest scale
      {1, 1, 125, 100},
  };
  const Bytes jpeg = test::EncodeJpeg(test::PhotoPicture(1000, 800), 75, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target_width << " x " << c.target_height);
    DecodeOptions options;
    options.target_width = c.target_width;
    options.target_height = c.target_height;
    const Picture decoded = DecodePicture(jpeg, ".jpeg", options);
    // The picture's own size stays the full size; only the bitmap shrinks.
    EXPECT_EQ(decoded.width, 1000);
    EXPECT_EQ(decoded.height, 800);
    EXPECT_EQ(decoded.bitmap.width(), c.width);
    EXPECT_EQ(decoded.bitmap.height(), c.height);
  }
}

TEST(JpegDecoder, ReducedDecodeLooksLikeTheFullOne) {
  // 128 × 64 to 32 × 16 is a quarter-scale decode.
  const Bitmap32 picture = BlockPicture(128, 64);
  DecodeOptions options;
  options.target_width = 32;
  options.target_height = 16;
  const Picture decoded = DecodePicture(test::EncodeJpeg(picture, 95, false), ".jpg", options);
  ASSERT_EQ(decoded.bitmap.width(), 32);
  Bitmap32 expected(32, 16);
  // The nearest-pixel reduction of the source gives each block's flat colour.
  StretchNearest(expected, expected.bounds(), picture, picture.bounds());
  // Block edges blur at 1/4 scale; block centres keep their colour.
  for (int32_t y = 2; y < 16; y += 4)
    for (int32_t x = 2; x < 32; x += 4) {
      // Steps of 4 starting at 2 land on reduced pixels 2, 6, 10, …, i.e. source pixels 8, 24, 40,
      // … at the middle of each 16-pixel block.
      const Color32 p = decoded.bitmap.GetPixel(x, y), q = expected.GetPixel(x, y);
      // Colour bytes only; alpha is not compared.
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((p >> shift) & 0xFF), int((q >> shift) & 0xFF), 8) << x << "," << y;
    }
}

// PNG: every colour type and depth, with and without tRNS and interlace.
// Samples come from a hash of the position; the expected pixel follows from
// the sample values.
struct PngCase {
  // Names the case under SCOPED_TRACE.
  const char* name;
  // A PNG_COLOR_TYPE_* value.
  int colour_type;
  // Bits per sample (or per palette index).
  int depth;
  // Adam7 interlace.
  bool interlaced = false;
  // Adds tRNS: per-entry alpha for palettes, a single transparent colour otherwise.
  bool trns = false;
};

TEST(PngDecoder, DecodesEveryColourTypeAndDepth) {
  const PngCase cases[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1},      {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4},      {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16},    {"grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey+alpha 8", PNG_COLOR_TYPE_GA, 8},  {"grey+alpha 16", PNG_COLOR_TYPE_GA, 16},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8},        {"RGB 16", PNG_COLOR_TYPE_RGB, 16},
      {"RGB 8 tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"RGB 16 tRNS", PNG_COLOR_TYPE_RGB, 16, false, true},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1}, {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4}, {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8},      {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16},
      {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
      {"palette 4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"grey 2 interlaced", PNG_COLOR_TYPE_GRAY, 2, true},
  };
  // 11 × 9 is not a multiple of 8, so several Adam7 passes cover only part of a block.
  constexpr int32_t kW = 11, kH = 9;  // partial Adam7 passes
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::PngSpec spec;
    spec.colour_type = c.colour_type;
    spec.bit_depth = c.depth;
    spec.interlaced = c.interlaced;
    const bool palette = c.colour_type == PNG_COLOR_TYPE_PALETTE;
    // The palette type also has the colour bit set, so it is excluded here explicitly.
    const bool colour = (c.colour_type & PNG_COLOR_MASK_COLOR) && !palette;
    const bool alpha = (c.colour_type & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = palette ? 1 : (colour ? 3 : 1) + (alpha ? 1 : 0);
    // 16-bit cases still draw 256 levels; a sample s is written as s × 257 so its high byte is s
    // again, e.g. 200 → 51400.
    const uint32_t levels = c.depth == 16 ? 256 : 1u << c.depth;
    if (palette) {
      // One opaque entry per level, so every index a sample can take has a colour.
      for (uint32_t i = 0; i < levels; ++i) spec.palette.push_back(Argb(255, i * 7 & 255, 255 - i, i * 13 & 255));
    }

    std::vector<uint16_t> samples;
    std::vector<std::array<uint32_t, 4>> values;  // 8-bit channel values per pixel
    for (int32_t i = 0; i < kW * kH; ++i) {
      std::array<uint32_t, 4> v{};
      for (int ch = 0; ch < channels; ++ch) {
        // Multiplying the position spreads it over 32 bits and the channel term makes channels
        // differ; e.g. pixel 0, channel 0 gives 40503, and 40503 >> 11 is 19.
        const uint32_t hash = (uint32_t(i) * 2654435761u) ^ (uint32_t(ch + 1) * 40503u);
        const uint32_t s = (hash >> 11) % levels;
        v[size_t(ch)] = s;
        samples.push_back(static_cast<uint16_t>(c.depth == 16 ? s * 257 : s));
      }
      values.push_back(v);
    }
    std::vector<uint8_t> palette_alpha;
    if (c.trns && palette) {
      // Alpha i × 37 keeps its low 8 bits: entry 7 gives 259, stored as 3.
      for (uint32_t i = 0; i < levels; ++i) palette_alpha.push_back(static_cast<uint8_t>(i * 37));
      spec.palette_alpha = palette_alpha;
    } else if (c.trns) {
      // The colour of the first pixel becomes transparent.
      spec.transparent_colour = true;
      // Samples 0, 1 and 2 are the first pixel's channels, at the written depth (already × 257 for
      // 16 bits), so the tRNS colour is exactly that pixel.
      spec.trns_grey = samples[0];
      spec.trns_red = samples[0];
      if (colour) spec.trns_green = samples[1], spec.trns_blue = samples[2];
    }

    Bitmap32 expected(kW, kH);
    for (int32_t i = 0; i < kW * kH; ++i) {
      const auto& v = values[size_t(i)];
      // Low grey depths scale to 0..255: 1 bit × 255, 2 bits × 85, 4 bits × 17; 8 and 16 bits keep
      // the value as drawn.
      const uint32_t scale = c.depth < 8 ? 255 / (levels - 1) : 1;
      Color32 px;
      if (palette) {
        px = spec.palette[v[0]];
        // A tRNS entry replaces only the alpha byte of the palette colour.
        if (!palette_alpha.empty()) px = (px & 0xFFFFFF) | Color32(palette_alpha[v[0]]) << 24;
      } else if (colour) {
        px = Argb(alpha ? v[3] : 255, v[0], v[1], v[2]);
      } else {
        // For grey with alpha, the second channel is alpha.
        px = Argb(alpha ? v[1] : 255, v[0] * scale, v[0] * scale, v[0] * scale);
      }
      // Every pixel whose channels equal the first pixel's becomes fully transparent but keeps its
      // colour bits.
      if (c.trns && !palette && values[size_t(i)] == values[0]) px &= 0xFFFFFF;
      expected.SetPixel(i % kW, i / kW, px);
    }

    const Picture decoded = DecodePicture(test::EncodePng(kW, kH, samples, spec), ".png");
    EXPECT_EQ(decoded.format, PictureFormat::kPng);
    // A tRNS chunk counts as transparency even where the alpha channel is absent.
    EXPECT_EQ(decoded.alpha, alpha || c.trns ? PictureAlpha::kTransparency : PictureAlpha::kOpaque);
    EXPECT_EQ(decoded.bitmap, expected);
  }
}

TEST(GifDecoder, PlacesTheFirstFrameOnItsScreen) {
  const std::vector<Color32> colours = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
  struct Case {
    const char* name;
    test::GifSpec spec;
  };
  const Case cases[] = {
      {"whole screen, global colours", {10, 8, 0, 0, 10, 8, colours, false, -1, false, false}},
      {"inner frame, local colours, transparent, interlaced, two frames",
       {12, 19, 3, 2, 6, 13, colours, true, 2, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::GifSpec& s = c.spec;
    std::vector<uint8_t> indexes;
    Bitmap32 expected(s.screen_width, s.screen_height);
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) {
        // (3x + 5y) mod 8 uses all eight colours.
        const auto i = static_cast<uint8_t>((x * 3 + y * 5) % 8);
        indexes.push_back(i);
        // Pixels of the transparent index and pixels outside the frame stay as a fresh Bitmap32
        // holds them; the second frame is not drawn, so only the first frame may appear.
        if (i != s.transparent) expected.SetPixel(s.left + x, s.top + y, colours[i]);
      }
    const Picture decoded = DecodePicture(test::EncodeGif(s, indexes), ".gif");
    EXPECT_EQ(decoded.format, PictureFormat::kGif);
    EXPECT_EQ(decoded.width, s.screen_width);
    EXPECT_EQ(decoded.height, s.screen_height);
    // Opaque only when the frame fills its screen and no index is transparent.
    const bool covers = s.width == s.screen_width && s.height == s.screen_height;
    EXPECT_EQ(decoded.alpha, covers && s.transparent < 0 ? PictureAlpha::kOpaque
                                                         : PictureAlpha::kTransparency);
    EXPECT_EQ(decoded.bitmap, expected);
  }
}

TEST(TiffDecoder, DecodesCommonLayoutsAndFaxCompression) {
  constexpr int32_t kW = 37, kH = 21;
  const std::vector<Color32> palette = {0xFF102030, 0xFFFF8000, 0xFF00FF80, 0xFFFFFFFF};
  struct Case {
    const char* name;
    const char* extension;
    test::TiffSpec spec;
  };
  const Case cases[] = {
      {"RGB", ".tif", {COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 3}},
      {"RGB LZW", ".tiff", {COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3}},
      {"RGB deflate tiled", ".tif", {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 8, 3, false, true}},
      {"RGBA", ".tif", {COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 8, 4, true}},
      {"grey", ".tif", {COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 8, 1}},
      {"palette", ".tif", {COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 8, 1, false, false, palette}},
      {"bilevel", ".tif", {COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 1, 1}},
      {"fax group 3", ".fax", {COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1}},
      {"fax group 4", ".FAX", {COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TiffSpec& s = c.spec;
    // Rows round up to whole bytes: bilevel 37 bits takes 5 bytes, RGB 111, RGBA 148.
    const size_t row_bytes = (size_t(kW) * s.samples * s.bits + 7) / 8;
    std::vector<uint8_t> samples(row_bytes * kH, 0);
    Bitmap32 expected(kW, kH);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // v reaches 472 and wraps when stored as a byte; each expected value uses the same wrapped
        // value.
        const uint32_t v = static_cast<uint32_t>(x * 7 + y * 11);
        uint8_t* row = &samples[size_t(y) * row_bytes];
        if (s.bits == 1) {
          const bool ink = (x / 3 + y / 2) % 2 == 0;  // 1 is black for min-is-white
          // Bits are packed most significant first: x = 9 sets 0x40 in byte 1.
          if (ink) row[x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
          expected.SetPixel(x, y, ink ? kBlack32 : kWhite32);
        } else if (s.photometric == PHOTOMETRIC_PALETTE) {
          // Index v mod 4 stays inside the four-entry palette.
          row[x] = static_cast<uint8_t>(v % 4);
          expected.SetPixel(x, y, palette[v % 4]);
        } else if (s.samples == 1) {
          row[x] = static_cast<uint8_t>(v);
          expected.SetPixel(x, y, Argb(255, v & 255, v & 255, v & 255));
        } else {
          uint8_t* p = &row[size_t(x) * s.samples];
          p[0] = uint8_t(v), p[1] = uint8_t(255 - v), p[2] = uint8_t(v * 3);
          // Alpha 0 or 255 keeps colours exact through libtiff's premultiplication.
          const uint32_t a = s.samples == 4 ? ((x + y) % 3 == 0 ? 0 : 255) : 255;
          if (s.samples == 4) p[3] = uint8_t(a);
          // A zero-alpha pixel is expected as 0 in every byte, not as its colour with no alpha.
          expected.SetPixel(x, y, a == 0 ? 0 : Argb(a, p[0], p[1], p[2]));
        }
      }
    const Picture decoded = DecodePicture(test::EncodeTiff(kW, kH, samples, s), c.extension);
    EXPECT_EQ(decoded.format, PictureFormat::kTiff);
    // Only the four-sample RGBA case carries alpha.
    EXPECT_EQ(decoded.alpha, s.samples == 4 ? PictureAlpha::kTransparency : PictureAlpha::kOpaque);
    EXPECT_EQ(decoded.bitmap, expected);
  }
}

// With alpha 128 the colour goes through premultiplication and back, e.g. 200 × 128 / 255 ≈ 100
// and 100 × 255 / 128 ≈ 199, so each channel is allowed an error of 2.
TEST(TiffDecoder, PartialAlphaComesBackStraight) {
  const std::vector<uint8_t> samples = {200, 100, 50, 128};
  const Picture decoded = DecodePicture(
      test::EncodeTiff(1, 1, samples, {COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 4, true}), ".tif");
  const Color32 p = decoded.bitmap.GetPixel(0, 0);
  EXPECT_EQ(AlphaOf(p), 128u);
  EXPECT_NEAR(int(RedOf(p)), 200, 2);
  EXPECT_NEAR(int(GreenOf(p)), 100, 2);
  EXPECT_NEAR(int(BlueOf(p)), 50, 2);
}

}  // namespace
}  // namespace lf
