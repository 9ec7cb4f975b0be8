// Decodes abandoned part-way: every decoder looks at its cancel token while
// it works, ends with Abandoned wherever the token turns cancelled, and
// leaves nothing behind (the sanitizer build checks the libraries' own
// clean-up on that path).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <png.h>
#include <tiffio.h>

#include "codec/fixtures.h"
#include "codec/picture.h"
#include "support/cancel_tokens.h"

namespace lf {
namespace {

using test::Bytes;

const std::vector<Color32> kPalette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
// kH is also the least number of token looks the abandon test accepts, one per row.
constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

// Sample i is i*7 cut to 8 bits, so sample 37 is 259 mod 256 = 3. The TIFF cases use these as
// one-channel rows, and the PNG turns each one into an RGB triple.
std::vector<uint8_t> GreySamples() {
  std::vector<uint8_t> samples(size_t{kW} * kH);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  return samples;
}

Bytes InterlacedPng() {
  test::PngSpec spec;
  spec.colour_type = PNG_COLOR_TYPE_RGB;
  spec.interlaced = true;
  std::vector<uint16_t> samples;
  // Each grey value v becomes the three samples v, 255-v and v/2, as RGB needs three per pixel.
  for (uint8_t v : GreySamples()) samples.insert(samples.end(), {v, uint16_t(255 - v), uint16_t(v / 2)});
  return test::EncodePng(kW, kH, samples, spec);
}

Bytes InterlacedGif() {
  std::vector<uint8_t> indexes(size_t{kW} * kH);
  // The indexes cycle 0, 1, 2, so only the first three palette colours appear.
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint8_t>(i % 3);
  return test::EncodeGif(test::GifSpec(kW, kH, 0, 0, kW, kH, kPalette, false, -1, true), indexes);
}

struct AbandonCase {
  const char* name;
  const char* extension;
  std::function<Bytes()> make;
};

// make builds each file when its case runs. The extension goes to DecodePicture with the bytes;
// RLE data, for example, is passed with ".rle".
const AbandonCase kCases[] = {
    {"BMP", ".bmp", [] { return test::WriteBmp(test::PhotoPicture(kW, kH), test::BmpSpec(24)); }},
    {"RLE", ".rle",
     [] { return test::WriteBmp(test::PalettePicture(kW, kH, kPalette), test::BmpSpec(8, 1), kPalette); }},
    {"ICO", ".ico",
     [] {
       return test::WriteIco({{kW, kH, 24, test::WriteIconDib(test::PhotoPicture(kW, kH), 24, {})}});
     }},
    {"JPEG", ".jpg", [] { return test::EncodeJpeg(test::PhotoPicture(kW, kH), 90, false); }},
    {"progressive JPEG", ".jpg", [] { return test::EncodeJpeg(test::PhotoPicture(kW, kH), 90, true); }},
    {"CMYK JPEG", ".jpg",
     [] { return test::EncodeJpeg(test::PhotoPicture(kW, kH), 90, false, test::JpegKind::kCmyk); }},
    {"PNG", ".png", [] { return test::EncodePng(test::PhotoPicture(kW, kH), false); }},
    {"interlaced PNG", ".png", InterlacedPng},
    {"interlaced GIF", ".gif", InterlacedGif},
    {"TIFF in strips", ".tif",
     [] { return test::EncodeTiff(kW, kH, GreySamples(), {COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 1}); }},
    {"TIFF in tiles", ".tif",
     [] {
       return test::EncodeTiff(kW, kH, GreySamples(),
                               {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, 8, 1, false, true});
     }},
};

// First decodes without a token to get the reference bitmap. A token that never cancels must give
// the same bitmap and be looked at no fewer than kH = 48 times. Then tokens that cancel at a given
// look must each end the decode with Abandoned.
TEST(AbandonedDecode, EveryDecoderStopsWhereverItIsAbandoned) {
  for (const AbandonCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.make();
    const Picture plain = DecodePicture(file, c.extension);

    // A token that stays clear changes nothing; it is looked at row by row.
    test::CountingToken clear;
    DecodeOptions options;
    options.cancel = &clear;
    EXPECT_EQ(DecodePicture(file, c.extension, options).bitmap, plain.bitmap);
    const uint64_t looks = clear.looks();
    EXPECT_GE(looks, uint64_t{kH});

    // The step is about a fortieth of the looks, so each format is cut at roughly 40 points. If
    // looks is 120, the step is 3 and at runs 1, 4, ..., 118; the max with 1 keeps the step above
    // zero when there are fewer than 40 looks.
    for (uint64_t at = 1; at <= looks; at += std::max<uint64_t>(1, looks / 40)) {
      test::CountingToken stop(at);
      options.cancel = &stop;
      EXPECT_THROW(DecodePicture(file, c.extension, options), Abandoned) << "cancelled at look " << at;
    }
  }
}

}  // namespace
}  // namespace lf
