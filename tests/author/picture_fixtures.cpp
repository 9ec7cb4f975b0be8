/*
 * Shared builders for picture tests: synthetic bitmaps, JPEGs with an added EXIF block, TIFF files
 * written through libtiff, and two pack helpers. PackAndExtract packs one folder into a saver with
 * a stub player and extracts it again. PackRefusal returns the message of a refused pack. The
 * helpers use gtest EXPECT macros, so a failure inside them is reported in the calling test.
 */
#include "author/picture_fixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "author/extract_all.h"
#include "author/pack.h"
#include "author/turbojpeg_io.h"
#include "support/test_files.h"

namespace lf::author {

namespace fs = std::filesystem;

// 256 for mismatched sizes is larger than any byte difference (at most 255), so it fails every
// tolerance. Shifts 0, 8 and 16 compare the three colour bytes and ignore the top byte.
int MaxDifference(const Bitmap32& a, const Bitmap32& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 256;
  int worst = 0;
  for (int32_t y = 0; y < a.height(); ++y)
    for (int32_t x = 0; x < a.width(); ++x)
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>(a.row(y)[x] >> shift & 0xFF) -
                                         static_cast<int>(b.row(y)[x] >> shift & 0xFF)));
  return worst;
}

// Example: in smooth mode, pixel (5, 2) gets r = 40 + 20 = 60, g = 30 + 12 = 42 and blue 60 + 14 =
// 74. In blocky mode, every x from 8 to 15 gets r = 90.
Bitmap32 Pattern(int32_t w, int32_t h, bool blocky) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto r = static_cast<uint32_t>(blocky ? 40 + (x / 8) * 50 : 40 + x * 4);
      const auto g = static_cast<uint32_t>(blocky ? 30 + (y / 8) * 60 : 30 + y * 6);
      const auto bl = static_cast<uint32_t>(blocky ? ((x / 8 + y / 8) % 2 ? 200 : 60) : 60 + (x + y) * 2);
      // The top byte is set to 0xFF, and red, green and blue go to bits 16, 8 and 0.
      b.row(y)[x] = 0xFF000000u | r << 16 | g << 8 | bl;
    }
  return b;
}

Bytes JpegOf(const Bitmap32& b, int subsampling) { return EncodeJpeg(b, subsampling, 100); }

namespace {

// Most significant byte first, as the "MM" TIFF header declares.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v) { Put16(b, static_cast<uint16_t>(v >> 16)); Put16(b, static_cast<uint16_t>(v)); }

constexpr char kDescription[] = "upright test";  // 13 bytes with its end

}  // namespace

// The TIFF header is 8 bytes and its directory starts at offset 8. That directory is a 2-byte
// count, two 12-byte entries and a 4-byte next offset, so the description data starts at 8 + 2 +
// 24 + 4 = 38.
Bytes WithExif(const Bytes& jpeg, int orientation) {
  Bytes tiff = {'M', 'M', 0, 42};
  Put32(tiff, 8);
  Put16(tiff, 2);
  Put16(tiff, 0x010E), Put16(tiff, 2), Put32(tiff, sizeof kDescription), Put32(tiff, 8 + 2 + 24 + 4);
  // Orientation is a SHORT with count 1, so its value fills the first half of the 4-byte value
  // field and a zero pads the rest.
  Put16(tiff, 274), Put16(tiff, 3), Put32(tiff, 1), Put16(tiff, static_cast<uint16_t>(orientation)), Put16(tiff, 0);
  Put32(tiff, 0);  // no next directory
  tiff.insert(tiff.end(), kDescription, kDescription + sizeof kDescription);
  Bytes app1 = {0xFF, 0xE1};
  // The segment length counts itself (2), "Exif\0\0" (6) and the TIFF block: 2 + 6 + 51 = 59 here.
  Put16(app1, static_cast<uint16_t>(2 + 6 + tiff.size()));
  for (char c : std::string_view("Exif\0\0", 6)) app1.push_back(static_cast<uint8_t>(c));
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  Bytes out = jpeg;
  // Inserted at offset 2, right after the two-byte start marker, so the EXIF block comes before
  // the JPEG's own segments.
  out.insert(out.begin() + 2, app1.begin(), app1.end());
  return out;
}

// Written as one strip of height rows, one scanline per row. The file is read back only after
// TIFFClose has flushed it.
Bytes TiffFile(const fs::path& file, const Bitmap32& b, int orientation, const Bytes& icc) {
  TIFF* t = TIFFOpen(file.string().c_str(), "w");
  EXPECT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(b.width()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(b.height()));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(b.height()));
  if (!icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data());
  std::vector<uint8_t> row(static_cast<size_t>(b.width()) * 3);
  for (int32_t y = 0; y < b.height(); ++y) {
    for (int32_t x = 0; x < b.width(); ++x) {
      row[3 * x] = static_cast<uint8_t>(RedOf(b.row(y)[x]));
      row[3 * x + 1] = static_cast<uint8_t>(GreenOf(b.row(y)[x]));
      row[3 * x + 2] = static_cast<uint8_t>(BlueOf(b.row(y)[x]));
    }
    EXPECT_EQ(TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0), 1);
  }
  TIFFClose(t);
  return test::ReadFileBytes(file);
}

// Exactly one extracted file is expected. An empty path is returned if none was written, so the
// caller never indexes an empty list.
Packed PackAndExtract(const fs::path& folder, const fs::path& work, const StoreOptions& store) {
  test::WriteFileBytes(work / "player.exe", Bytes{'M', 'Z', 1, 2, 3});
  PackOverrides overrides;
  overrides.title = "Pictures";
  const PackResult r = PackSaver(SpecFromFolder(folder, overrides), work / "player.exe", work / "saver", {}, store);
  const fs::path items = work / "items";
  std::ostringstream log;
  const ExtractAllResult x = ExtractAll(r.output, items, log);
  EXPECT_EQ(x.failed, 0) << log.str();
  EXPECT_EQ(x.written.size(), 1u) << log.str();
  return {test::ReadFileBytes(r.output), x.written.empty() ? fs::path() : x.written[0]};
}

// Any exception other than PackError propagates to the calling test.
std::string PackRefusal(const std::string& name, const Bytes& file) {
  test::ScratchDir dir, work;
  test::WriteFileBytes(dir / name, file);
  test::WriteFileBytes(work / "player.exe", Bytes{'M', 'Z'});
  try {
    PackSaver(SpecFromFolder(dir.path(), {}), work / "player.exe", work / "saver");
  } catch (const PackError& e) {
    return e.what();
  }
  return "packed";
}

}  // namespace lf::author
