/*
 * Tests colour profile handling. ClassifyProfile must tell sRGB-equivalent, other RGB and unusable
 * profiles apart. Packing must convert pictures whose profile, or whose PNG gAMA or cHRM chunks,
 * describe other colours into sRGB and drop the description, while sRGB or unlabelled pictures are
 * stored byte for byte. EmbeddedIccProfile must find profiles in JPEG APP2 chunks, PNG iCCP chunks
 * and TIFF files. Helpers build profiles with lcms2, splice APP2 segments or PNG chunks into
 * encoded files, and compute each expected colour through an lcms2 perceptual transform to sRGB.
 */
#include <gtest/gtest.h>
#include <lcms2.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "author/colour_convert.h"
#include "author/icc_profile.h"
#include "author/jpeg_read.h"
#include "author/picture_fixtures.h"
#include "author/png_write.h"
#include "author/turbojpeg_io.h"
#include "codec/picture.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

// The pairs are x and y of the red, green and blue primaries, then of the white point.
constexpr Chromaticities kDisplayP3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
constexpr Chromaticities kAdobeRgb{0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290};

Bytes SrgbProfile() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // lcms2's two-call pattern: a null buffer only reports the size, and the second call fills the
  // bytes.
  cmsSaveProfileToMem(p, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

Bytes GreyProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  // A grey profile with a 2.2 gamma curve on a D50 white point; the classify test expects it to be
  // unusable.
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return bytes;
}

// What lcms2 makes of one colour of `icc` in sRGB, perceptual intent.
uint32_t InSrgb(const Bytes& icc, uint32_t rgb) {
  cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  // `rgb` is 0xRRGGBB, split into three bytes in that order; the result is packed the same way.
  const uint8_t in[3] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
  uint8_t out[3] = {};
  // No step checks for failure, so a profile lcms2 cannot open leaves no usable expected colour.
  cmsDoTransform(t, in, out, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(from);
  return uint32_t{out[0]} << 16 | uint32_t{out[1]} << 8 | out[2];
}

// `jpeg` with `icc` in APP2 chunks after SOI; split in two when asked, the
// chunks written in reverse order (their numbers say the order).
Bytes JpegWithProfile(const Bytes& jpeg, const Bytes& icc, bool split = false) {
  // Without a split, the whole profile is the first part and the second part is empty and never
  // written.
  const size_t half = split ? icc.size() / 2 : icc.size();
  const Bytes parts[2] = {Bytes(icc.begin(), icc.begin() + static_cast<ptrdiff_t>(half)),
                          Bytes(icc.begin() + static_cast<ptrdiff_t>(half), icc.end())};
  const int count = split ? 2 : 1;
  Bytes segments;
  // Counting down writes chunk 2 before chunk 1, so a reader must order chunks by their numbers,
  // not by file position.
  for (int i = count - 1; i >= 0; --i) {
    const Bytes& part = parts[i];
    // The length counts its own 2 bytes, the 12-byte "ICC_PROFILE\0" tag, the sequence and count
    // bytes, and the data.
    const size_t length = 2 + 12 + 2 + part.size();
    for (const uint8_t b : {uint8_t{0xFF}, uint8_t{0xE2}, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)})
      segments.push_back(b);
    for (const char c : std::string_view("ICC_PROFILE\0", 12)) segments.push_back(static_cast<uint8_t>(c));
    segments.push_back(static_cast<uint8_t>(i + 1));
    segments.push_back(static_cast<uint8_t>(count));
    segments.insert(segments.end(), part.begin(), part.end());
  }
  Bytes out = jpeg;
  // Offset 2 puts the segments right after the SOI marker.
  out.insert(out.begin() + 2, segments.begin(), segments.end());
  return out;
}

void PutBe32(Bytes& b, uint32_t v) {
  // Most significant byte first, as PNG chunk fields are stored.
  for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
}

// `png` with a chunk of `type` holding `data` after its header chunk.
Bytes PngWithChunk(const Bytes& png, std::string_view type, const Bytes& data) {
  Bytes chunk(type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The first 33 bytes are the 8-byte signature and the IHDR chunk: 4 length, 4 type, 13 data and
  // 4 CRC bytes.
  Bytes out(png.begin(), png.begin() + 8 + 25);  // signature, IHDR
  // The chunk's length counts only its data, not its type or CRC.
  PutBe32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), chunk.begin(), chunk.end());
  // The CRC covers the type and the data, so the inserted chunk reads as valid.
  PutBe32(out, static_cast<uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
  out.insert(out.end(), png.begin() + 8 + 25, png.end());
  return out;
}

// `png` with an iCCP chunk holding `icc`.
Bytes PngWithProfile(const Bytes& png, const Bytes& icc) {
  uLongf packed_size = compressBound(static_cast<uLong>(icc.size()));
  Bytes packed(packed_size);
  EXPECT_EQ(compress(packed.data(), &packed_size, icc.data(), static_cast<uLong>(icc.size())), Z_OK);
  packed.resize(packed_size);
  // These bytes are the profile's name "P3", its null terminator and compression method 0 (zlib).
  Bytes data = {'P', '3', 0, 0};  // its name, then compression method 0
  data.insert(data.end(), packed.begin(), packed.end());
  return PngWithChunk(png, "iCCP", data);
}

// `png` without its chunks of `type`.
Bytes WithoutChunks(const Bytes& png, std::string_view type) {
  Bytes out(png.begin(), png.begin() + 8);
  // The walk stops when fewer than 12 bytes remain, the size of an empty chunk.
  for (size_t at = 8; at + 12 <= png.size();) {
    // Each chunk takes 12 bytes of length, type and CRC plus its data length.
    const size_t size = 12 + (size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3]);
    if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) != type)
      out.insert(out.end(), png.begin() + static_cast<ptrdiff_t>(at), png.begin() + static_cast<ptrdiff_t>(at + size));
    at += size;
  }
  return out;
}

// Numbers of a gAMA or cHRM chunk, in libpng's units of 1/100000.
Bytes Fixed(std::initializer_list<double> values) {
  Bytes b;
  // Values are rounded to the nearest unit: 0.45455 gives 45455, and 1 / 2.25 gives 44444.
  for (double v : values) PutBe32(b, static_cast<uint32_t>(v * 100000 + 0.5));
  return b;
}

Bitmap32 Flat(uint32_t rgb) {
  Bitmap32 b(48, 32);
  // An opaque 48 x 32 picture of one colour, so any pixel shows the conversion.
  b.Fill(0xFF000000u | rgb);
  return b;
}

TEST(TrueColour, ProfilesAreToldApartByWhatTheyDoToColours) {
  const Bytes garbage(200, 0x41);
  const struct {
    const char* what;
    Bytes icc;
    ProfileKind kind;
  } cases[] = {{"sRGB", SrgbProfile(), ProfileKind::kSrgb},
               {"sRGB primaries, rebuilt", ProfileWithSrgbCurve({0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}),
                ProfileKind::kSrgb},
               {"Display P3", ProfileWithSrgbCurve(kDisplayP3), ProfileKind::kOtherRgb},
               {"Adobe RGB", ProfileWithSrgbCurve(kAdobeRgb), ProfileKind::kOtherRgb},
               {"grey", GreyProfile(), ProfileKind::kUnusable},
               {"damaged", garbage, ProfileKind::kUnusable}};
  // The rebuilt profile is not lcms2's own sRGB, yet it must classify as sRGB by what it does to
  // colours.
  for (const auto& c : cases) EXPECT_EQ(ClassifyProfile(c.icc), c.kind) << c.what;
}

TEST(TrueColour, WideGamutPicturesAreStoredInSrgbWithoutTheirProfile) {
  constexpr uint32_t kGreen = 0x50C83C;  // a saturated green
  const Bytes p3 = ProfileWithSrgbCurve(kDisplayP3), adobe = ProfileWithSrgbCurve(kAdobeRgb);
  test::ScratchDir tiffs;
  const struct {
    const char* name;
    Bytes file;
    Bytes icc;  // empty: stored as it is
  } cases[] = {
      {"p3.jpg", JpegWithProfile(EncodeJpeg(Flat(kGreen), TJSAMP_444, 100), p3), p3},
      {"adobe.jpg", JpegWithProfile(EncodeJpeg(Flat(kGreen), TJSAMP_420, 100), adobe, true), adobe},
      {"p3.png", PngWithProfile(EncodePng(Flat(kGreen)), p3), p3},
      {"adobe.tif", TiffFile(tiffs / "adobe.tif", Flat(kGreen), 1, adobe), adobe},
      {"srgb.jpg", JpegWithProfile(EncodeJpeg(Flat(kGreen), TJSAMP_444, 100), SrgbProfile()), {}},
      {"srgb.png", PngWithProfile(EncodePng(Flat(kGreen)), SrgbProfile()), {}},
      {"none.jpg", EncodeJpeg(Flat(kGreen), TJSAMP_444, 100), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / c.name, c.file);
    const Packed packed = PackAndExtract(dir.path(), work.path());
    std::string ext = std::filesystem::path(c.name).extension().string();
    // A TIFF that needs converting is stored as a PNG, so the expected extension changes too.
    if (ext == ".tif") ext = ".png";  // a TIFF that must change becomes a PNG
    EXPECT_EQ(packed.item.extension(), ext);
    const Bytes stored = test::ReadFileBytes(packed.item);
    if (c.icc.empty()) {
      EXPECT_EQ(stored, c.file);
      continue;
    }
    const PictureFormat format = ext == ".png" ? PictureFormat::kPng : PictureFormat::kJpeg;
    // The stored pixels are already sRGB, so no profile may remain to convert them again.
    EXPECT_FALSE(EmbeddedIccProfile(stored, format).has_value());
    const uint32_t expected = InSrgb(c.icc, kGreen);
    // The expected colour must differ from the source by more than 10 levels, so an unconverted
    // file cannot pass.
    EXPECT_GT(MaxDifference(Flat(expected), Flat(kGreen)), 10);  // the conversion shows
    EXPECT_LE(MaxDifference(DecodePicture(stored, ext).bitmap, Flat(expected)), 5);
  }
}

// sRGB's encoding of linear light `v` (0 to 1), as an 8-bit value.
uint32_t SrgbEncoded(double v) {
  // The piecewise sRGB curve: linear below 0.0031308, a 1/2.4 power above. For example, 0.5 gives
  // 0.7354, stored as 188.
  const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<uint32_t>(std::lround(e * 255));
}

TEST(TrueColour, PngsDescribingTheirColoursByChunksAreStoredInSrgb) {
  constexpr uint32_t kGreen = 0x50C83C;
  uint32_t linear_green = 0;  // kGreen's values taken as linear light
  // Each channel byte is taken as linear light and encoded, which is what a gamma of 1 says the
  // file's values mean.
  for (int shift : {16, 8, 0}) linear_green |= SrgbEncoded((kGreen >> shift & 0xFF) / 255.0) << shift;
  // The encoder writes an sRGB chunk, which would say all.
  const Bytes png = WithoutChunks(EncodePng(Flat(kGreen)), "sRGB"), p3 = ProfileWithSrgbCurve(kDisplayP3);
  // The cHRM order is the white point first, then red, green and blue.
  const Bytes adobe_primaries = Fixed({0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06});
  const Bytes srgb_intent = {0};
  const struct {
    const char* what;
    Bytes file;
    std::optional<uint32_t> shown;  // none: stored as it is
  } cases[] = {
      {"gamma 1 (linear light)", PngWithChunk(png, "gAMA", Fixed({1.0})), linear_green},
      {"Adobe RGB primaries", PngWithChunk(png, "cHRM", adobe_primaries),
       InSrgb(ProfileWithSrgbCurve(kAdobeRgb), kGreen)},
      {"gamma 1/2.2", PngWithChunk(png, "gAMA", Fixed({0.45455})), std::nullopt},
      {"gamma 1/2.25, within libpng's tolerance", PngWithChunk(png, "gAMA", Fixed({1 / 2.25})), std::nullopt},
      {"sRGB chunk", PngWithChunk(PngWithChunk(png, "gAMA", Fixed({1.0})), "sRGB", srgb_intent), std::nullopt},
      {"a profile before chunks", PngWithChunk(PngWithProfile(png, p3), "cHRM", adobe_primaries), InSrgb(p3, kGreen)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / "picture.png", c.file);
    const Bytes stored = test::ReadFileBytes(PackAndExtract(dir.path(), work.path()).item);
    if (!c.shown) {
      EXPECT_EQ(stored, c.file);
      continue;
    }
    EXPECT_GT(MaxDifference(Flat(*c.shown), Flat(kGreen)), 10);  // the conversion shows
    // A tolerance of 2 levels: a computed colour with no lossy coding leaves little room.
    EXPECT_LE(MaxDifference(DecodePicture(stored, ".png").bitmap, Flat(*c.shown)), 2);
    EXPECT_FALSE(PictureColourProfile(stored, PictureFormat::kPng).has_value());
  }
}

TEST(TrueColour, AReEncodedCmykPictureLeavesItsProfileBehind) {
  // Reduced, a CMYK JPEG is stored as an RGB one: the profile it carried
  // (here a grey one, which is never converted) no longer fits its channels.
  const Bytes file = JpegWithProfile(EncodeJpeg(Flat(0x50C83C), TJSAMP_444, 100, /*cmyk=*/true), GreyProfile());
  test::ScratchDir dir, work;
  test::WriteFileBytes(dir / "cmyk.jpg", file);
  StoreOptions store;
  // The 48 x 32 picture exceeds this 24 x 16 box, which forces a reduce and a re-encode.
  store.max_size = BoxSize{24, 16};
  const Packed packed = PackAndExtract(dir.path(), work.path(), store);
  const Bytes stored = test::ReadFileBytes(packed.item);
  ASSERT_NE(stored, file);
  EXPECT_EQ(ReadJpegInfo(stored).width, 24);
  EXPECT_FALSE(EmbeddedIccProfile(stored, PictureFormat::kJpeg).has_value());
}

TEST(TrueColour, ProfilesAreFoundWhereEachFormatKeepsThem) {
  const Bytes p3 = ProfileWithSrgbCurve(kDisplayP3);
  const Bytes jpeg = EncodeJpeg(Flat(0x808080), TJSAMP_444, 90);
  // The split profile, written in reverse chunk order, must be rebuilt whole.
  EXPECT_EQ(EmbeddedIccProfile(JpegWithProfile(jpeg, p3, true), PictureFormat::kJpeg), p3);
  EXPECT_EQ(EmbeddedIccProfile(PngWithProfile(EncodePng(Flat(0x808080)), p3), PictureFormat::kPng), p3);
  test::ScratchDir dir;
  EXPECT_EQ(EmbeddedIccProfile(TiffFile(dir / "p3.tif", Flat(0x808080), 1, p3), PictureFormat::kTiff), p3);
  // A chunk missing: no profile rather than half of one.
  Bytes half = JpegWithProfile(jpeg, p3, true);
  // Bytes 2 and 4 are SOI and the APP2 marker, then 2 length bytes, the 12-byte tag and the
  // sequence byte; this is the count byte.
  half[4 + 2 + 12 + 1] = 3;  // the first chunk written says "of 3"
  EXPECT_FALSE(EmbeddedIccProfile(half, PictureFormat::kJpeg).has_value());
  EXPECT_FALSE(EmbeddedIccProfile(jpeg, PictureFormat::kJpeg).has_value());
  // A profile that does not inflate: none.
  const Bytes damaged = PngWithChunk(EncodePng(Flat(0x808080)), "iCCP", {'P', '3', 0, 0, 0x78, 0x9C, 1, 2, 3, 4, 5});
  EXPECT_FALSE(EmbeddedIccProfile(damaged, PictureFormat::kPng).has_value());
}

}  // namespace
}  // namespace lf::author
