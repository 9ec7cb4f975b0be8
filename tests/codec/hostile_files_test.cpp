// Damaged and hostile files: every one must end in a DecodeError, with no
// crash, hang or runaway allocation (the sanitizer build runs these too).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "codec/fixtures.h"
#include "codec/picture.h"

namespace lf {
namespace {

using test::Bytes;

// Four opaque colours, so every indexed fixture built from this palette uses indexes 0 to 3 only.
const std::vector<Color32> kPalette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// Little-endian, low byte first; `at` throws std::out_of_range for an offset past the end, so a
// wrong offset in a fixture fails the test instead of writing outside the buffer.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = uint8_t(v);
  b.at(at + 1) = uint8_t(v >> 8);
}
// Low half first, then high half: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// Big-endian, as JPEG and PNG store their fields.
void PutBig16(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = uint8_t(v >> 8);
  b.at(at + 1) = uint8_t(v);
}
// 0x12345678 becomes 12 34 56 78.
void PutBig32(Bytes& b, size_t at, uint32_t v) {
  PutBig16(b, at, v >> 16);
  PutBig16(b, at + 2, v & 0xFFFF);
}
// Takes the file by value so the caller's copy stays whole; a size larger than the file would pad
// it with zero bytes.
Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

// --- BMP -------------------------------------------------------------------

Bytes Bmp(uint16_t bits = 8, uint32_t compression = 0, int32_t w = 8, int32_t h = 4) {
  // A bottom-up BMP with the 40-byte info header, drawn only from kPalette so every indexed depth
  // can hold it.
  return test::WriteBmp(test::PalettePicture(w, h, kPalette), {bits, compression, false}, kPalette);
}
// Offsets count from the start of the file: the 14-byte file header puts the pixel offset at 10,
// and the info header that follows has its size at 14, width at 18, height at 22, bits at 28,
// compression at 30 and colours used at 46.
Bytes BmpWith(size_t at, uint32_t value, uint16_t bits = 8) {
  Bytes b = Bmp(bits);
  Put32(b, at, value);
  return b;
}
// A 32-bit bit-field BMP (compression 3) with no alpha mask, so each case varies only the red,
// green and blue masks.
Bytes BitFields(uint32_t r, uint32_t g, uint32_t b) {
  return test::WriteBmp(test::PalettePicture(4, 2, kPalette), {32, 3, false, 40, {r, g, b, 0}});
}
// A 4 × 3 RLE8 BMP whose encoded pixels are replaced by `codes`: count/value pairs, with 0 0
// ending a row, 0 1 ending the picture, 0 2 dx dy moving the cursor and 0 n starting n literal
// bytes.
Bytes Rle8(const Bytes& codes) { return test::WithPixelData(Bmp(8, 1, 4, 3), codes); }

// --- JPEG ------------------------------------------------------------------

Bytes Jpeg(bool progressive = false) {
  // Baseline unless asked, so the frame header is the SOF0 marker that JpegSize looks for.
  return test::EncodeJpeg(test::PhotoPicture(64, 48), 80, progressive);
}
// Starts at 2 to skip the start-of-image marker and returns the offset of the 0xFF byte; a missing
// marker throws, which fails the test rather than patching a wrong offset.
size_t FindMarker(const Bytes& b, uint8_t marker, size_t from = 2) {
  for (size_t i = from; i + 1 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == marker) return i;
  }
  throw std::logic_error("marker missing");
}
// In SOF0 the marker and length take 4 bytes and the precision 1, so height sits at +5 and width
// at +7, each two bytes big-endian.
Bytes JpegSize(uint32_t w, uint32_t h) {
  Bytes b = Jpeg();
  const size_t sof = FindMarker(b, 0xC0);
  PutBig16(b, sof + 5, h);
  PutBig16(b, sof + 7, w);
  return b;
}
// A progressive stream whose first scan repeats thousands of times: each one
// would cost a pass over the picture.
Bytes EndlessScans() {
  // Grey keeps a single component.
  const Bytes b = test::EncodeJpeg(test::PhotoPicture(16, 16), 80, true, test::JpegKind::kGrey);
  const size_t sos = FindMarker(b, 0xDA);
  // Walks past the SOS marker to the next marker that is neither a stuffed FF 00 nor a restart
  // marker FF D0 to FF D7, i.e. the end of the first scan's entropy-coded data.
  size_t end = sos + 2;
  while (!(b[end] == 0xFF && b[end + 1] != 0 && (b[end + 1] < 0xD0 || b[end + 1] > 0xD7))) ++end;
  // Keeps every header before the first scan, then appends that scan (its SOS header and data)
  // 5000 times and closes with the end-of-image marker FF D9.
  Bytes out(b.begin(), b.begin() + static_cast<ptrdiff_t>(sos));
  for (int i = 0; i < 5000; ++i) out.insert(out.end(), b.begin() + ptrdiff_t(sos), b.begin() + ptrdiff_t(end));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// --- PNG -------------------------------------------------------------------

Bytes Png() { return test::EncodePng(test::PalettePicture(8, 4, kPalette), false); }
// IHDR is the first chunk: its width at 16, height at 20, CRC at 29.
Bytes PngSize(uint32_t w, uint32_t h) {
  // An 8 × 4 opaque PNG: the 8-byte signature is followed by IHDR's length, then its type at 12
  // and its 13 data bytes.
  Bytes b = Png();
  PutBig32(b, 16, w);
  PutBig32(b, 20, h);
  // The CRC covers the 4-byte type and 13 data bytes (17 bytes from offset 12); recomputing it
  // keeps the file past its CRC check so the size itself is what gets tested.
  PutBig32(b, 29, static_cast<uint32_t>(crc32(0, &b[12], 17)));
  return b;
}

// --- GIF -------------------------------------------------------------------

test::GifSpec GifSpec(int32_t sw, int32_t sh, int32_t left, int32_t top, int32_t w, int32_t h) {
  // The four-colour global map, no transparent index, no interlace and a single frame.
  return {sw, sh, left, top, w, h, kPalette, false, -1, false, false};
}
Bytes Gif(const test::GifSpec& s) {
  // Indexes cycle 0, 1, 2, 3, so every entry of the four-colour map is used.
  std::vector<uint8_t> indexes(size_t(s.width) * size_t(s.height));
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t(i % 4);
  return test::EncodeGif(s, indexes);
}
// The logical screen's width and height follow the 6-byte signature, little-endian at 6 and 8.
Bytes GifScreen(uint32_t w, uint32_t h) {
  Bytes b = Gif(GifSpec(4, 4, 0, 0, 4, 4));
  Put16(b, 6, w);
  Put16(b, 8, h);
  return b;
}
// The image descriptor follows the 13-byte header and the 4-colour map.
Bytes GifFrameAt(uint32_t left, uint32_t top) {
  // The descriptor starts with its separator byte at 13 + 12, so left is at +1 and top at +3; (2,
  // 1) pushes the 4 × 4 frame 2 columns and 1 row off its 4 × 4 screen.
  Bytes b = Gif(GifSpec(4, 4, 0, 0, 4, 4));
  Put16(b, 13 + 12 + 1, left);
  Put16(b, 13 + 12 + 3, top);
  return b;
}
// Pixels use all four colours, then the map is cut to two entries.
Bytes GifIndexOutsideMap() {
  Bytes b = Gif(GifSpec(4, 4, 0, 0, 4, 4));
  // The low three bits of the packed byte give the map 2^(n+1) entries, so 0 means two.
  b[10] = static_cast<uint8_t>((b[10] & ~7) | 0);
  // Removes entries 2 and 3 (6 bytes) so the map's length matches its new size, leaving pixels
  // with indexes 2 and 3 that no entry answers.
  b.erase(b.begin() + 13 + 6, b.begin() + 13 + 12);
  return b;
}

// --- TIFF ------------------------------------------------------------------

Bytes Tiff() {
  // Three rows: one strip, so strip offset and size sit in the directory.
  std::vector<uint8_t> samples(8 * 3);
  // 24 samples of i × 5, at most 115, so each fits a byte.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 5);
  // Uncompressed 8-bit grey with one sample per pixel.
  return test::EncodeTiff(8, 3, samples, {COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 8, 1});
}
// Sets the value of a tag of the first directory (little-endian files).
Bytes TiffTag(uint16_t tag, uint32_t value, Bytes b = Tiff()) {
  // The header's bytes 4 to 7 give the first directory's offset, and its first two bytes give the
  // entry count.
  const uint32_t ifd = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
  const uint32_t count = b[ifd] | b[ifd + 1] << 8;
  for (uint32_t i = 0; i < count; ++i) {
    // Each 12-byte entry holds tag, type, count and then the value (or an offset to it) at +8.
    const size_t e = ifd + 2 + 12 * size_t(i);
    if ((b[e] | b[e + 1] << 8) != tag) continue;
    const uint32_t type = b[e + 2] | b[e + 3] << 8;
    // A SHORT entry receives only the low 16 bits of `value`, written into the first half of the
    // value field.
    if (type == TIFF_SHORT) {
      Put16(b, e + 8, value);
    } else {
      Put32(b, e + 8, value);
    }
    // Returns after the first entry with this tag; the default `b` lets a call patch the file
    // another call already patched.
    return b;
  }
  // A tag the writer left out throws, so the case errors instead of testing an unchanged file.
  throw std::logic_error("tag missing");
}
// Changes only the count field at +4 of the matching entries and leaves their value fields as they
// were; 0x10000000 LONG offsets would need 1 GiB.
Bytes TiffTagCount(uint16_t tag, uint32_t count) {
  Bytes b = Tiff();
  const uint32_t ifd = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
  const uint32_t n = b[ifd] | b[ifd + 1] << 8;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t e = ifd + 2 + 12 * size_t(i);
    if ((b[e] | b[e + 1] << 8) == tag) Put32(b, e + 4, count);
  }
  return b;
}

// `make` runs inside the test loop, so a fixture that throws is reported under its case's trace;
// `extension` is passed to DecodePicture with the bytes.
struct HostileCase {
  const char* name;
  const char* extension;
  std::function<Bytes()> make;
};

const HostileCase kCases[] = {
    {"empty file", ".bmp", [] { return Bytes{}; }},
    {"BMP zero width", ".bmp", [] { return BmpWith(18, 0); }},
    {"BMP zero height", ".bmp", [] { return BmpWith(22, 0); }},
    {"BMP negative width", ".bmp", [] { return BmpWith(18, uint32_t(-8)); }},
    {"BMP huge width", ".bmp", [] { return BmpWith(18, 40000); }},
    {"BMP most negative height", ".bmp", [] { return BmpWith(22, 0x80000000u); }},
    {"BMP width x height wraps 32 bits", ".bmp", [] {
       // 0x10000 × 0x10000 is 2^32, which wraps to 0 in 32-bit arithmetic.
       Bytes b = BmpWith(18, 0x10000);
       Put32(b, 22, 0x10000);
       return b;
     }},
    {"BMP width x height beyond the pixel limit", ".bmp", [] {
       // 30000 × 30000 is 900,000,000 pixels.
       Bytes b = BmpWith(18, 30000);
       Put32(b, 22, 30000);
       return b;
     }},
    {"BMP pixel offset past the file", ".bmp", [] { return BmpWith(10, 1u << 30); }},
    {"BMP pixel offset inside the header", ".bmp", [] { return BmpWith(10, 20); }},
    {"BMP header size past the file", ".bmp", [] { return Cut(BmpWith(14, 124), 60); }},
    {"BMP unknown header size", ".bmp", [] { return BmpWith(14, 41); }},
    {"BMP pixel data cut short", ".bmp", [] { Bytes b = Bmp(24); return Cut(b, b.size() - 40); }},
    {"BMP truncated file header", ".bmp", [] { return Cut(Bmp(), 10); }},
    {"BMP palette larger than 4 bits allow", ".bmp", [] { return BmpWith(46, 17, 4); }},
    {"DIB palette past the file", ".dib", [] {
       // Claims 256 palette entries, then drops the 14-byte file header so the bytes are read as a
       // bare DIB.
       Bytes b = BmpWith(46, 256);
       return Bytes(b.begin() + 14, b.end());
     }},
    {"BMP 2 bits per pixel", ".bmp", [] { Bytes b = Bmp(); Put16(b, 28, 2); return b; }},
    {"BMP RLE8 with 4 bits", ".bmp", [] { Bytes b = Bmp(4); Put32(b, 30, 1); return b; }},
    {"BMP JPEG compression", ".bmp", [] { Bytes b = Bmp(24); Put32(b, 30, 4); return b; }},
    {"BMP bit-field mask zero", ".bmp", [] { return BitFields(0xFF0000, 0, 0xFF); }},
    {"BMP bit-field masks overlap", ".bmp", [] { return BitFields(0xFF0000, 0x1FF00, 0xFF); }},
    {"BMP bit-field mask with a gap", ".bmp", [] { return BitFields(0xF0F000, 0xF00, 0xFF); }},
    {"RLE run past a row", ".rle", [] { return Rle8({5, 1, 0, 1}); }},
    {"RLE literal past a row", ".rle", [] { return Rle8({0, 5, 1, 2, 3, 1, 2, 0, 0, 1}); }},
    {"RLE run past the last row", ".rle", [] { return Rle8({0, 0, 0, 0, 0, 0, 2, 1}); }},
    {"RLE delta past the picture", ".rle", [] { return Rle8({0, 2, 0, 200, 1, 1}); }},
    {"RLE literal past the file", ".rle", [] { return Rle8({0, 200, 1, 2}); }},
    {"ICO directory past the file", ".ico", [] { return Bytes{0, 0, 1, 0, 100, 0, 16, 16}; }},
    {"ICO entry past the file", ".ico", [] {
       // One directory entry over 8 zero bytes of image data.
       Bytes b = test::WriteIco({{16, 16, 24, Bytes(8, 0)}});
       // After the 6-byte icon header, the first 16-byte entry has its image byte count at +8;
       // 1000 is far beyond the 8 bytes present.
       Put32(b, 6 + 8, 1000);
       return b;
     }},
    {"ICO of zero height", ".ico", [] {
       Bytes dib = test::WriteIconDib(test::PalettePicture(4, 4, kPalette), 24, {});
       // The DIB height at offset 8 covers the pixels and the AND mask together, so 1 leaves the
       // image half with zero rows.
       Put32(dib, 8, 1);
       return test::WriteIco({{4, 4, 24, dib}});
     }},
    {"ICO without images", ".ico", [] { return Bytes{0, 0, 1, 0, 0, 0}; }},
    {"JPEG truncated", ".jpg", [] { Bytes b = Jpeg(); return Cut(b, b.size() / 2); }},
    {"JPEG truncated progressive", ".jpg", [] { Bytes b = Jpeg(true); return Cut(b, b.size() / 2); }},
    {"JPEG header only", ".jpg", [] { Bytes b = Jpeg(); return Cut(b, FindMarker(b, 0xDA)); }},
    {"JPEG zero width", ".jpg", [] { return JpegSize(0, 48); }},
    {"JPEG huge", ".jpg", [] { return JpegSize(65500, 65500); }},
    {"JPEG beyond the pixel limit", ".jpg", [] { return JpegSize(30000, 30000); }},
    {"JPEG thousands of scans", ".jpg", EndlessScans},
    {"JPEG that is not one", ".jpg", [] { return Bytes(100, 0x42); }},
    {"PNG zero width", ".png", [] { return PngSize(0, 4); }},
    {"PNG huge", ".png", [] { return PngSize(100000, 4); }},
    {"PNG beyond the pixel limit", ".png", [] { return PngSize(20000, 20000); }},
    {"PNG truncated", ".png", [] { Bytes b = Png(); return Cut(b, b.size() - 20); }},
    {"PNG damaged header CRC", ".png", [] { Bytes b = Png(); b[30] ^= 1; return b; }},
    {"GIF zero screen", ".gif", [] { return GifScreen(0, 0); }},
    {"GIF huge screen", ".gif", [] { return GifScreen(65535, 65535); }},
    {"GIF frame leaves its screen", ".gif", [] { return GifFrameAt(2, 1); }},
    {"GIF colour index outside its map", ".gif", GifIndexOutsideMap},
    {"GIF truncated", ".gif", [] { Bytes b = Gif(GifSpec(40, 40, 0, 0, 40, 40)); return Cut(b, b.size() / 2); }},
    {"GIF without an image", ".gif", [] { Bytes b = Gif(GifSpec(4, 4, 0, 0, 4, 4)); b.resize(25); b.push_back(';'); return b; }},
    {"TIFF zero width", ".tif", [] { return TiffTag(TIFFTAG_IMAGEWIDTH, 0); }},
    {"TIFF huge", ".tif", [] { return TiffTag(TIFFTAG_IMAGELENGTH, 100000, TiffTag(TIFFTAG_IMAGEWIDTH, 100000)); }},
    {"TIFF strip offset past the file", ".tif", [] { return TiffTag(TIFFTAG_STRIPOFFSETS, 1u << 30); }},
    {"TIFF samples per pixel 0", ".tif", [] { return TiffTag(TIFFTAG_SAMPLESPERPIXEL, 0); }},
    {"TIFF samples per pixel 9", ".tif", [] { return TiffTag(TIFFTAG_SAMPLESPERPIXEL, 9); }},
    {"TIFF rows per strip 0", ".tif", [] { return TiffTag(TIFFTAG_ROWSPERSTRIP, 0); }},
    {"TIFF unknown planar configuration", ".tif", [] { return TiffTag(TIFFTAG_PLANARCONFIG, 7); }},
    {"TIFF 77 bits per sample", ".tif", [] { return TiffTag(TIFFTAG_BITSPERSAMPLE, 77); }},
    {"TIFF unknown compression", ".tif", [] { return TiffTag(TIFFTAG_COMPRESSION, 12345); }},
    {"TIFF unknown photometric", ".tif", [] { return TiffTag(TIFFTAG_PHOTOMETRIC, 99); }},
    {"TIFF tag count past the file", ".tif", [] { return TiffTagCount(TIFFTAG_STRIPOFFSETS, 0x10000000); }},
    {"TIFF directory past the file", ".tif", [] { Bytes b = Tiff(); Put32(b, 4, 1u << 30); return b; }},
    {"TIFF that is not one", ".tiff", [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}; }},
};

// Success counts as a failure and reports the size it produced; an exception other than
// DecodeError escapes the loop and fails the test as an error.
TEST(HostileFiles, EachFailsWithADecodeError) {
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.make();
    try {
      const Picture p = DecodePicture(file, c.extension);
      ADD_FAILURE() << "decoded a " << p.width << " x " << p.height << " picture";
    } catch (const DecodeError& e) {
      // Each rejection must also carry a message.
      EXPECT_NE(std::string(e.what()), "");
    }
  }
}

// The file from EndlessScans is valid apart from its scan count, so this checks that the scan
// limit rejects it and not some other check.
TEST(HostileFiles, ScanLimitIsWhatStopsTheEndlessJpeg) {
  const Bytes file = EndlessScans();
  try {
    DecodePicture(file, ".jpg");
    ADD_FAILURE() << "decoded";
  } catch (const DecodeError& e) {
    // The message must mention scans, tying the rejection to that limit.
    EXPECT_NE(std::string(e.what()).find("scans"), std::string::npos) << e.what();
  }
  DecodeOptions lenient;
  // 100000 is above the 5000 copies, so with this limit the same file must decode to its full
  // 16-pixel width.
  lenient.limits.max_jpeg_scans = 100000;
  EXPECT_EQ(DecodePicture(file, ".jpg", lenient).bitmap.width(), 16);
}

}  // namespace
}  // namespace lf
