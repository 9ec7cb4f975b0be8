/*
 * Checks that packing a photo whose EXIF and XMP describe it as turned or large rewrites that
 * metadata to match the pixels actually stored. It also unit-tests how WithXmpNumbers rewrites
 * numeric XMP properties. Big-endian helpers build a TIFF structure by hand at fixed offsets, and
 * WithCameraMetadata wraps it and an XMP packet in APP1 segments placed right after the SOI marker
 * of a TurboJPEG picture. The packed item is then read back: its TIFF tags, the link from the
 * first directory to the thumbnail directory, and the XMP packet that XmpOf finds.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <optional>
#include <string>
#include <string_view>

#include "author/jpeg_markers.h"
#include "author/jpeg_metadata.h"
#include "author/jpeg_read.h"
#include "author/orientation_tag.h"
#include "author/pack.h"
#include "author/picture_fixtures.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

// Big-endian writes, matching the "MM" byte order the TIFF header declares.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v) { Put16(b, static_cast<uint16_t>(v >> 16)), Put16(b, static_cast<uint16_t>(v)); }
// Writes one 12-byte directory entry with a count of 1. A SHORT goes in the first half of the
// four-byte value field, padded with 0; a LONG fills all four bytes.
void Entry(Bytes& b, uint16_t tag, uint16_t type, uint32_t value) {
  Put16(b, tag), Put16(b, type), Put32(b, 1);
  if (type == 3) Put16(b, static_cast<uint16_t>(value)), Put16(b, 0);
  else Put32(b, value);
}

constexpr uint16_t kShort = 3, kLong = 4;
// Each two-entry directory takes 2 + 2*12 + 4 = 30 bytes. After the 8-byte header, IFD0 spans
// 8-37, the EXIF directory 38-67 and the thumbnail directory 68-97, so the thumbnail starts at 98.
constexpr uint32_t kExifIfd = 38, kThumbnailIfd = 68, kThumbnail = 98;  // offsets in the TIFF structure below
// The identifier ends in a NUL byte, which is why the length 29 is given explicitly.
constexpr std::string_view kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);

// The length field counts its own two bytes plus the identifier and the body, but not the FF and
// marker bytes.
Bytes Segment(uint8_t marker, std::string_view id, const Bytes& body) {
  Bytes s = {0xFF, marker};
  Put16(s, static_cast<uint16_t>(2 + id.size() + body.size()));
  s.insert(s.end(), id.begin(), id.end());
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

// `jpeg` with what a camera and a photo editor write: EXIF with the
// orientation, the pixel dimensions (one LONG, one SHORT) and a thumbnail;
// XMP repeating the orientation as an attribute and the dimensions as
// elements.
Bytes WithCameraMetadata(const Bytes& jpeg, int orientation, int32_t w, int32_t h) {
  Bytes tiff = {'M', 'M', 0, 42};
  Put32(tiff, 8);
  Put16(tiff, 2), Entry(tiff, 274, kShort, static_cast<uint32_t>(orientation)), Entry(tiff, 34665, kLong, kExifIfd);
  // IFD0's next-directory link points at the thumbnail directory.
  Put32(tiff, kThumbnailIfd);
  Put16(tiff, 2), Entry(tiff, 40962, kLong, static_cast<uint32_t>(w)), Entry(tiff, 40963, kShort, static_cast<uint32_t>(h));
  Put32(tiff, 0);
  const Bytes thumbnail = JpegOf(Pattern(16, 16, true), TJSAMP_444);
  // Tags 513 and 514 give the thumbnail's offset and byte length inside the TIFF structure.
  Put16(tiff, 2), Entry(tiff, 513, kLong, kThumbnail), Entry(tiff, 514, kLong, static_cast<uint32_t>(thumbnail.size()));
  Put32(tiff, 0);
  // Confirms the hand-counted layout, so the thumbnail really starts where kThumbnail says.
  EXPECT_EQ(tiff.size(), kThumbnail);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());

  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
      "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" tiff:Orientation=\"" + std::to_string(orientation) + "\">"
      "<exif:PixelXDimension>" + std::to_string(w) + "</exif:PixelXDimension>"
      "<exif:PixelYDimension>" + std::to_string(h) + "</exif:PixelYDimension>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  Bytes segments = Segment(0xE1, std::string_view("Exif\0\0", 6), tiff);
  const Bytes xmp_segment = Segment(0xE1, kXmpId, Bytes(xmp.begin(), xmp.end()));
  segments.insert(segments.end(), xmp_segment.begin(), xmp_segment.end());
  Bytes out = jpeg;
  // Inserted right after the two SOI bytes, ahead of the picture's own segments.
  out.insert(out.begin() + 2, segments.begin(), segments.end());
  return out;
}

std::string XmpOf(const Bytes& jpeg) {
  for (const JpegSegment& s : JpegHeaderSegments(jpeg)) {
    const std::string body(jpeg.begin() + static_cast<ptrdiff_t>(s.start + 4),
                           jpeg.begin() + static_cast<ptrdiff_t>(s.start + s.size));
    // `s.start + 4` skips the marker and length, so the body begins with the identifier and the
    // packet is whatever follows it. An empty string means no APP1 segment holds XMP.
    if (s.marker == 0xE1 && body.starts_with(kXmpId)) return body.substr(kXmpId.size());
  }
  return "";
}

TEST(StaleMetadata, ATurnedOrReducedPhotographsExifAndXmpDescribeItsStoredPixels) {
  const struct {
    const char* what;
    int32_t w, h;
    int orientation;
    std::optional<BoxSize> max_size;
    BoxSize stored;
  } cases[] = {
      {"turned losslessly", 64, 48, 6, std::nullopt, {48, 64}},
      {"turned and encoded again", 61, 37, 8, std::nullopt, {37, 61}},
      {"reduced", 64, 48, 1, BoxSize{32, 32}, {32, 24}},
      {"turned and reduced", 64, 48, 6, BoxSize{32, 32}, {24, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir, work;
    test::WriteFileBytes(dir / "photo.jpg",
                         WithCameraMetadata(JpegOf(Pattern(c.w, c.h, false), TJSAMP_420), c.orientation, c.w, c.h));
    StoreOptions store;
    store.max_size = c.max_size;
    const Bytes stored = test::ReadFileBytes(PackAndExtract(dir.path(), work.path(), store).item);
    const JpegInfo info = ReadJpegInfo(stored);
    ASSERT_EQ(info.width, c.stored.width);
    ASSERT_EQ(info.height, c.stored.height);

    const auto exif = FindExifBlock(stored);
    ASSERT_TRUE(exif.has_value());
    const std::span<const uint8_t> tiff(stored.data() + exif->offset, exif->size);
    const auto number = [&](uint32_t ifd, uint16_t tag) {
      const auto t = FindTiffTagAt(tiff, ifd, tag);
      return t ? TiffNumber(tiff, *t) : std::nullopt;
    };
    // 8 is IFD0's offset; once the pixels are stored upright, the orientation must read 1.
    EXPECT_EQ(number(8, 274), 1u);
    EXPECT_EQ(number(kExifIfd, 40962), static_cast<uint32_t>(c.stored.width));
    EXPECT_EQ(number(kExifIfd, 40963), static_cast<uint32_t>(c.stored.height));
    // A turned picture's thumbnail is no longer found; a reduced one's still is.
    const auto link = NextIfdLink(tiff, 8);
    ASSERT_TRUE(link.has_value());
    // The next-directory offset is read big-endian; 0 ends the chain.
    const uint32_t next = uint32_t{tiff[*link]} << 24 | uint32_t{tiff[*link + 1]} << 16 |
                          uint32_t{tiff[*link + 2]} << 8 | tiff[*link + 3];
    // Only the unturned cases keep the link at 68.
    EXPECT_EQ(next, c.orientation == 1 ? kThumbnailIfd : 0u);

    const std::string xmp = XmpOf(stored);
    EXPECT_NE(xmp.find("tiff:Orientation=\"1\""), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<exif:PixelXDimension>" + std::to_string(c.stored.width) + "<"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<exif:PixelYDimension>" + std::to_string(c.stored.height) + "<"), std::string::npos) << xmp;
  }
}

// Numbers are replaced in attributes (either quote, spaces around "="), in element text
// (surrounding spaces dropped) and at every occurrence. Other names, non-numeric values, list
// items, empty elements and an unclosed value are left unchanged.
TEST(StaleMetadata, XmpNumbersAreReplacedOnlyWhereTheyAreWrittenAsNumbers) {
  const XmpNumber orientation[] = {{"tiff:Orientation", 1}};
  const struct {
    const char* packet;
    const char* edited;
  } cases[] = {
      {R"(<d tiff:Orientation="6"/>)", R"(<d tiff:Orientation="1"/>)"},
      {"<d\n  tiff:Orientation = '8' a='2'/>", "<d\n  tiff:Orientation = '1' a='2'/>"},
      {"<tiff:Orientation> 6 </tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>"},
      {R"(<d tiff:Orientation="6"/><e tiff:Orientation="3"/>)", R"(<d tiff:Orientation="1"/><e tiff:Orientation="1"/>)"},
      {R"(<d tiff:OrientationX="6" xtiff:Orientation="6"/>)", R"(<d tiff:OrientationX="6" xtiff:Orientation="6"/>)"},
      {R"(<d tiff:Orientation="six"/>)", R"(<d tiff:Orientation="six"/>)"},
      {"<tiff:Orientation><rdf:li>6</rdf:li></tiff:Orientation>", "<tiff:Orientation><rdf:li>6</rdf:li></tiff:Orientation>"},
      {"<tiff:Orientation/> tiff:Orientation", "<tiff:Orientation/> tiff:Orientation"},
      {R"(<d tiff:Orientation="6)", R"(<d tiff:Orientation="6)"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithXmpNumbers(c.packet, orientation), c.edited) << c.packet;

  const XmpNumber sizes[] = {{"exif:PixelXDimension", 3840}, {"exif:PixelYDimension", 2160}};
  // Several names can be rewritten in one call.
  EXPECT_EQ(WithXmpNumbers(R"(<d exif:PixelXDimension="6000" exif:PixelYDimension="4000"/>)", sizes),
            R"(<d exif:PixelXDimension="3840" exif:PixelYDimension="2160"/>)");
}

}  // namespace
}  // namespace lf::author
