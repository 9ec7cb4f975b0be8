// Captions from photographs' facts, sorting, relinking: what the studio does
// to a manifest on the page's behalf.

#include "studio/edits.h"

#include <gtest/gtest.h>

#include <fstream>

#include "studio/photo_facts.h"
#include "studio/project.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Big-endian, as the "MM" TIFF header below declares.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
// High half first, so 0x00010002 is written as 00 01 00 02.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v >> 16));
  Put16(b, static_cast<uint16_t>(v));
}
// Raw bytes with no terminator added; any NUL must already be in s.
void PutText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// A JPEG marker segment. Its length field counts its own two bytes, so a 10-byte body gets length
// 12.
Bytes Segment(uint8_t marker, const Bytes& body) {
  Bytes s = {0xFF, marker};
  Put16(s, static_cast<uint16_t>(body.size() + 2));
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

// A JPEG's head as cameras and photo managers write it: EXIF (IFD0 with a
// description, the EXIF directory with the date taken), XMP and IPTC, each
// only when given.
struct Facts {
  // An empty field is left out of the head entirely.
  std::string exif_date{}, exif_description{}, xmp_title{}, xmp_date{}, iptc_title{}, iptc_caption{}, iptc_date{};
};
// Starts with SOI (FF D8) and ends with a bare SOS and EOI, so readers meet only the metadata
// segments in between.
Bytes PhotoHead(const Facts& f) {
  Bytes out = {0xFF, 0xD8};
  // Both EXIF directories are written whenever either value is given, and an empty value becomes a
  // lone NUL.
  if (!f.exif_date.empty() || !f.exif_description.empty()) {
    const std::string description = f.exif_description + '\0';
    const std::string date = f.exif_date + '\0';
    Bytes tiff = {'M', 'M', 0, 42};
    Put32(tiff, 8);
    Put16(tiff, 2);  // IFD0 at 8: two entries, then the next-directory link
    // The 8-byte TIFF header, a 2-byte entry count, two 12-byte entries and the 4-byte link put
    // text_at at 38.
    const uint32_t text_at = 8 + 2 + 24 + 4;
    const uint32_t exif_at = text_at + static_cast<uint32_t>(description.size());
    // ImageDescription, type 2 (ASCII), with a count that includes the NUL, stored at text_at.
    Put16(tiff, 0x010E), Put16(tiff, 2), Put32(tiff, static_cast<uint32_t>(description.size())), Put32(tiff, text_at);
    // Pointer to the EXIF directory: type 4 (LONG), one value, exif_at.
    Put16(tiff, 0x8769), Put16(tiff, 4), Put32(tiff, 1), Put32(tiff, exif_at);
    Put32(tiff, 0);
    PutText(tiff, description);
    Put16(tiff, 1);  // the EXIF directory: one entry
    // DateTimeOriginal. Its text follows the directory's 2-byte count, one 12-byte entry and the
    // 4-byte link, hence exif_at + 18.
    Put16(tiff, 0x9003), Put16(tiff, 2), Put32(tiff, static_cast<uint32_t>(date.size())), Put32(tiff, exif_at + 18);
    Put32(tiff, 0);
    PutText(tiff, date);
    Bytes body;
    // Six bytes, with both NULs kept by the explicit length.
    PutText(body, std::string_view("Exif\0\0", 6));
    body.insert(body.end(), tiff.begin(), tiff.end());
    const Bytes s = Segment(0xE1, body);
    out.insert(out.end(), s.begin(), s.end());
  }
  if (!f.xmp_title.empty() || !f.xmp_date.empty()) {
    Bytes body;
    // The XMP namespace identifier plus its NUL, 29 bytes.
    PutText(body, std::string_view("http://ns.adobe.com/xap/1.0/\0", 29));
    // Values go in unescaped, so a case's &amp; reaches the reader as XML and must be decoded
    // there.
    PutText(body, "<x:xmpmeta><rdf:RDF><rdf:Description xmp:CreateDate=\"" + f.xmp_date +
                      "\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + f.xmp_title +
                      "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>");
    const Bytes s = Segment(0xE1, body);
    out.insert(out.end(), s.begin(), s.end());
  }
  if (!f.iptc_title.empty() || !f.iptc_caption.empty() || !f.iptc_date.empty()) {
    Bytes iptc;
    // An IIM dataset is tag 0x1C, record 2, the dataset number, a 16-bit length and the value. An
    // empty value writes nothing.
    auto dataset = [&](uint8_t n, const std::string& v) {
      if (v.empty()) return;
      iptc.insert(iptc.end(), {0x1C, 2, n});
      Put16(iptc, static_cast<uint16_t>(v.size()));
      PutText(iptc, v);
    };
    // 5 is the object name, 120 the caption and 55 the date created.
    dataset(5, f.iptc_title);
    dataset(120, f.iptc_caption);
    dataset(55, f.iptc_date);
    Bytes body;
    // Photoshop APP13 layout: the 8BIM resource 0x0404 carries the IPTC block, after its empty
    // name padded to two zero bytes and its size.
    PutText(body, std::string_view("Photoshop 3.0\0", 14));
    PutText(body, "8BIM");
    Put16(body, 0x0404);
    Put16(body, 0);  // an empty name, padded
    Put32(body, static_cast<uint32_t>(iptc.size()));
    body.insert(body.end(), iptc.begin(), iptc.end());
    // Resource data is padded to an even length.
    if (iptc.size() % 2 != 0) body.push_back(0);
    const Bytes s = Segment(0xED, body);
    out.insert(out.end(), s.begin(), s.end());
  }
  out.insert(out.end(), {0xFF, 0xDA, 0, 2, 0xFF, 0xD9});
  return out;
}

TEST(PhotoFacts, DateTitleAndDescriptionFromExifXmpOrIptc) {
  struct Case {
    const char* what;
    Facts facts;
    std::optional<TakenAt> taken;
    std::string title, description;
  };
  // XMP's title beats IPTC's, and EXIF's date beats XMP's. An IPTC date without a time gives
  // midnight. A camera's stock description and an all-zero date give nothing, and Latin-1 0xE9
  // comes back as UTF-8.
  const Case cases[] = {
      {"EXIF", {"2023:07:14 18:22:05", "Beach at dusk"}, TakenAt{2023, 7, 14, 18, 22, 5}, "", "Beach at dusk"},
      {"XMP beats IPTC for the title; EXIF's date beats XMP's",
       {"2021:01:02 03:04:05", "", "Lisbon &amp; tram", "2020-05-06T07:08:09", "Old title", "A caption", ""},
       TakenAt{2021, 1, 2, 3, 4, 5}, "Lisbon & tram", "A caption"},
      {"IPTC alone", {"", "", "", "", "Harbour", "", "20190824"}, TakenAt{2019, 8, 24, 0, 0, 0}, "Harbour", ""},
      {"a camera's own description and an unset clock say nothing",
       {"0000:00:00 00:00:00", "OLYMPUS DIGITAL CAMERA"}, std::nullopt, "", ""},
      {"Latin-1 text", {"", "Caf\xE9"}, std::nullopt, "", "Caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    const Bytes head = PhotoHead(c.facts);
    const PhotoFacts f = PhotoFactsOf(head, ".jpg");
    EXPECT_EQ(f.taken, c.taken) << c.what;
    EXPECT_EQ(f.title, c.title) << c.what;
    EXPECT_EQ(f.description, c.description) << c.what;
  }
  // Damaged or cut metadata gives no facts, never a fault.
  const Bytes whole = PhotoHead({"2023:07:14 18:22:05", "Beach", "T", "2020-01-01", "I", "C", "20190824"});
  // Every prefix, in steps of three bytes, is parsed. Results are ignored; each call only has to
  // return.
  for (size_t n = 0; n < whole.size(); n += 3) PhotoFactsOf(std::span(whole).first(n), ".jpg");
}

TEST(Captions, APatternLeavesOutWhatAPhotographLacksWithItsSeparator) {
  const CaptionPattern pattern = ParseCaptionPattern("{date:%d %B %Y} \xC2\xB7 {title}");
  const PhotoFacts both{TakenAt{2023, 7, 4, 0, 0, 0}, "Beach", ""};
  const PhotoFacts date_only{TakenAt{2023, 7, 4, 0, 0, 0}, "", ""};
  const PhotoFacts title_only{std::nullopt, "", "Harbour at night"};
  // A missing field takes its neighbouring separator with it, and with no facts at all the caption
  // is empty.
  EXPECT_EQ(FormatCaption(pattern, both, "a.jpg"), "04 July 2023 \xC2\xB7 Beach");
  EXPECT_EQ(FormatCaption(pattern, date_only, "a.jpg"), "04 July 2023");
  EXPECT_EQ(FormatCaption(pattern, title_only, "a.jpg"), "Harbour at night");
  EXPECT_EQ(FormatCaption(pattern, PhotoFacts{}, "a.jpg"), "");
  // {name} drops the extension, {{ and }} give literal braces, and the date part takes fields such
  // as %a, %e and %H.
  EXPECT_EQ(FormatCaption(ParseCaptionPattern("({name}) {{x}} {date:%a %e %b %y, %H:%M}"),
                          PhotoFacts{TakenAt{2024, 2, 29, 9, 5, 0}, "", ""}, "IMG 7.jpeg"),
            "(IMG 7) {x} Thu 29 Feb 24, 09:05");
  EXPECT_EQ(FormatCaption(ParseCaptionPattern("{file}"), {}, "x.y.jpg"), "x.y.jpg");
  // An unknown field, an unclosed brace and a stray closing brace are all refused.
  for (const char* bad : {"{when}", "{date", "a}b"}) EXPECT_THROW(ParseCaptionPattern(bad), StudioError) << bad;
}

TEST(Edits, CaptionsFromPhotographsSetOnTheChosenItemsOnly) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "a.jpg", PhotoHead({"2023:07:14 18:22:05", "Beach"}));
  test::WriteFileBytes(dir / "b.jpg", PhotoHead({"", "", "Harbour"}));
  test::WriteFileBytes(dir / "c.jpg", PhotoHead({}));
  Json m = ParseJsonText(R"({"items": ["a.jpg", {"file": "b.jpg", "caption": {"size": 30}}, "c.jpg",
                             {"file": "c.jpg", "caption": {"text": "old"}}]})");
  // Only indexes 0, 1 and 3 change. a.jpg's {title} comes from its EXIF description, and b.jpg
  // keeps its caption size and gains text. Index 2 is untouched, and index 3, with no facts, loses
  // its caption but stays an object.
  SetCaptions(m, dir.path(), {0, 1, 3}, ParseCaptionPattern("{date:%e %B %Y} - {title}"));
  EXPECT_EQ(WriteJson(*m.Find("items")),
            R"([{"file": "a.jpg", "caption": {"text": "14 July 2023 - Beach"}}, )"
            R"({"file": "b.jpg", "caption": {"size": 30, "text": "Harbour"}}, "c.jpg", {"file": "c.jpg"}])");
  // The list has only four items, so index 4 throws.
  EXPECT_THROW(SetCaptions(m, dir.path(), {4}, ParseCaptionPattern("{name}")), StudioError);
}

TEST(Edits, SortByNameOrByDateTaken) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "IMG 10.jpg", PhotoHead({"2020:01:01 10:00:00"}));
  test::WriteFileBytes(dir / "IMG 2.jpg", PhotoHead({"2022:01:01 10:00:00"}));
  test::WriteFileBytes(dir / "IMG 1.jpg", PhotoHead({"", "", "", "2021-06-01T00:00:00"}));
  test::WriteFileBytes(dir / "undated.jpg", PhotoHead({}));
  Json m = ParseJsonText(R"({"items": ["undated.jpg", {"file": "IMG 10.jpg", "seconds": 3}, "IMG 2.jpg", "IMG 1.jpg"]})");
  // Name order compares numbers by value, so IMG 2 comes before IMG 10. Objects move with their
  // extra fields.
  SortItems(m, dir.path(), false);
  EXPECT_EQ(WriteJson(*m.Find("items")), R"(["IMG 1.jpg", "IMG 2.jpg", {"file": "IMG 10.jpg", "seconds": 3}, "undated.jpg"])");
  // Date order runs 2020, then IMG 1's XMP-only 2021, then 2022, and the undated item goes last.
  SortItems(m, dir.path(), true);
  EXPECT_EQ(WriteJson(*m.Find("items")), R"([{"file": "IMG 10.jpg", "seconds": 3}, "IMG 1.jpg", "IMG 2.jpg", "undated.jpg"])");
}

TEST(Edits, RelinkFindsMovedFilesByNameAtOnce) {
  test::ScratchDir dir;
  fs::create_directories(dir / "moved" / "deep");
  test::WriteFileBytes(dir / "moved" / "deep" / "a.jpg", {1});
  test::WriteFileBytes(dir / "moved" / "B.JPG", {1});
  test::WriteFileBytes(dir / "song.mp3", {1});
  Json m = ParseJsonText(R"({"items": ["old/a.jpg", {"file": "old/b.jpg"}, "old/gone.jpg", "old/a.jpg"],
                             "music": ["song.mp3"], "background": {"picture": "old/a.jpg"}})");
  // Files are matched by name in any subfolder and without regard to case, so b.jpg finds B.JPG.
  // The new paths are relative to the project folder.
  const RelinkResult r = Relink(m, dir.path(), dir / "moved");
  // A path listed twice is reported once. The background picture is relinked too, music that
  // exists is left alone, and gone.jpg stays as it was.
  EXPECT_EQ(r.relinked, (std::vector<std::string>{"old/a.jpg", "old/b.jpg"}));
  EXPECT_EQ(r.still_missing, (std::vector<std::string>{"old/gone.jpg"}));
  EXPECT_EQ(WriteJson(*m.Find("items")),
            R"(["moved/deep/a.jpg", {"file": "moved/B.JPG"}, "old/gone.jpg", "moved/deep/a.jpg"])");
  EXPECT_EQ(m.Find("background")->Find("picture")->text(), "moved/deep/a.jpg");
  EXPECT_EQ(m.Find("music")->items()[0].text(), "song.mp3");
}

}  // namespace
}  // namespace lf::studio
