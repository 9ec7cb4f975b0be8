/*
 * Reads a photo's taken date, title and description from the metadata of JPEG, TIFF, PNG and WebP
 * files without decoding any pixels. ReadPhotoFacts loads only header bytes, and PhotoFactsOf
 * picks a reader by extension. Each reader fills a Found with what it sees in TIFF tags, XMP
 * packets and IPTC records, which can be nested inside one another. The choice is made at the end:
 * dates prefer EXIF original, then digitized, then XMP, then IPTC, then the EXIF DateTime tag.
 * Title and description prefer XMP, then IPTC, then EXIF. All text is cleaned to one-line UTF-8,
 * and camera boilerplate is dropped.
 */
#include "studio/photo_facts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "author/jpeg_markers.h"
#include "author/orientation_tag.h"
#include "author/utf8.h"
#include "payload/path_text.h"

namespace lf::studio {

namespace {

constexpr uint16_t kImageDescription = 0x010E;
constexpr uint16_t kDateTime = 0x0132;
constexpr uint16_t kXmpTag = 700;
constexpr uint16_t kIptcTag = 33723;
constexpr uint16_t kExifIfd = 0x8769;
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kDateTimeDigitized = 0x9004;
constexpr uint16_t kXpTitle = 0x9C9B;
constexpr uint16_t kXpSubject = 0x9C9F;
// 1 MiB is read from the start of TIFF and PNG files.
constexpr size_t kHeadBytes = 1 << 20;  // where TIFF, PNG and WebP keep their metadata
// 64 MiB (67,108,864 bytes) caps the JPEG header buffer and the part of a WebP file that is read.
constexpr size_t kMostBytes = 64 << 20;

// Descriptions cameras write by themselves, which say nothing of the picture.
constexpr std::string_view kCameraDefaults[] = {"OLYMPUS DIGITAL CAMERA", "SONY DSC", "DIGITAL CAMERA",
                                                "KONICA MINOLTA DIGITAL CAMERA", "Default", "DCIM"};

// `big` selects big-endian byte order, as set by a TIFF header or a PNG chunk; otherwise the bytes
// are read little-endian.
uint32_t Read32(const uint8_t* p, bool big) {
  return big ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
             : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Text as UTF-8: kept when it is, else read as Latin-1; trimmed.
std::string CleanText(std::string_view raw) {
  // Trailing NULs are trimmed as the padding of fixed-size fields. Leading NULs are not trimmed,
  // but they become spaces below.
  while (!raw.empty() && (raw.back() == '\0' || raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r'))
    raw.remove_suffix(1);
  while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\n' || raw.front() == '\r')) raw.remove_prefix(1);
  std::string out;
  // Valid UTF-8 is kept as it is. Otherwise each byte becomes its own code point, so the Latin-1
  // byte 0xE9 becomes U+00E9, two bytes in UTF-8.
  if (!author::Utf8Fault(raw)) {
    out = std::string(raw);
  } else {
    for (const char c : raw) author::AppendUtf8(out, static_cast<unsigned char>(c));
  }
  // Controls left inside the text, such as tabs or inner newlines, become spaces, so the text
  // stays on one line.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  // Matched exactly and case-sensitively after trimming.
  for (const auto junk : kCameraDefaults)
    if (out == junk) return {};
  return out;
}

// UCS-2 little-endian text (the XP tags).
std::string Ucs2Text(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Two bytes form one code unit, low byte first, so 41 00 gives U+0041. A zero unit ends the
    // text. Surrogate halves are skipped, so characters beyond the basic plane are dropped.
    const char32_t c = bytes[i] | bytes[i + 1] << 8;
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    author::AppendUtf8(out, c);
  }
  return CleanText(out);
}

// Each source keeps its own slot, so the preference order is applied once at the end rather than
// by whichever block was read last.
struct Found {
  std::optional<TakenAt> exif_original, exif_digitized, exif_changed, xmp_date, iptc_date;
  std::string xmp_title, iptc_title, exif_title;
  std::string xmp_description, iptc_description, exif_description;
};

// Reads up to the tag's size, but stops at the first NUL.
std::string TagText(std::span<const uint8_t> tiff, uint16_t tag) {
  const auto t = author::FindTiffTag(tiff, tag);
  if (!t) return {};
  const auto* p = reinterpret_cast<const char*>(tiff.data() + t->offset);
  return std::string(p, strnlen(p, t->size));
}

void ReadXmp(std::string_view xmp, Found& f);
void ReadIptc(std::span<const uint8_t> iptc, Found& f);

// A TIFF structure: a TIFF file, or an EXIF block's body.
void ReadTiff(std::span<const uint8_t> tiff, Found& f) {
  // These fields are assigned unconditionally, so a second TIFF block replaces what the first one
  // found, even with empty values.
  f.exif_changed = ParseTakenAt(TagText(tiff, kDateTime));
  f.exif_description = CleanText(TagText(tiff, kImageDescription));
  if (const auto t = author::FindTiffTag(tiff, kXpTitle)) f.exif_title = Ucs2Text(tiff.subspan(t->offset, t->size));
  // The XP subject is used only when ImageDescription is empty, or was emptied as camera
  // boilerplate.
  if (f.exif_description.empty())
    if (const auto t = author::FindTiffTag(tiff, kXpSubject))
      f.exif_description = Ucs2Text(tiff.subspan(t->offset, t->size));
  if (const auto t = author::FindTiffTag(tiff, kXmpTag)) {
    ReadXmp({reinterpret_cast<const char*>(tiff.data() + t->offset), t->size}, f);
  }
  if (const auto t = author::FindTiffTag(tiff, kIptcTag)) ReadIptc(tiff.subspan(t->offset, t->size), f);
  // The EXIF directory: read as the first directory of a copy whose header
  // points at it.
  const auto pointer = author::FindTiffTag(tiff, kExifIfd);
  // The copy's header bytes 4 to 7, which hold the first directory's offset, are overwritten with
  // the EXIF pointer's value in the same byte order. The EXIF directory's tags are then found as
  // if it were the first directory. An offset below 8 would point into the header, so it is
  // refused.
  if (!pointer || pointer->size != 4 || tiff.size() < 8) return;
  std::vector<uint8_t> copy(tiff.begin(), tiff.end());
  std::copy_n(tiff.begin() + static_cast<ptrdiff_t>(pointer->offset), 4, copy.begin() + 4);
  if (Read32(copy.data() + 4, pointer->big_endian) < 8) return;
  f.exif_original = ParseTakenAt(TagText(copy, kDateTimeOriginal));
  f.exif_digitized = ParseTakenAt(TagText(copy, kDateTimeDigitized));
}

// Decodes the five named entities and decimal or hex character references, so &#233; and &#xE9;
// both give é. A reference whose ';' comes more than 10 characters after the '&' is kept as
// literal text. So is an unknown name, and so is a number that is zero, a surrogate or above
// U+10FFFF.
std::string XmlUnescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t end = s.find(';', i);
    if (end == std::string_view::npos || end - i > 10) {
      out += s[i];
      continue;
    }
    const std::string_view entity = s.substr(i + 1, end - i - 1);
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [name, c] : kNamed) {
      if (entity != name) continue;
      out += c;
      done = true;
    }
    if (!done && entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      const std::string digits(entity.substr(hex ? 2 : 1));
      char* stop = nullptr;
      const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      if (!digits.empty() && *stop == '\0' && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        author::AppendUtf8(out, static_cast<char32_t>(cp));
        done = true;
      }
    }
    if (!done) {
      out += s[i];
      continue;
    }
    i = end;
  }
  return out;
}

// The text of the element `name` (its first rdf:li when it holds a list),
// or of the attribute `name`.
std::string XmpValue(std::string_view xmp, std::string_view name) {
  // First looks for an element whose name is followed by '>' or whitespace, so a search for
  // dc:title does not stop at dc:titleX. The text runs from the '>' of the element, or of its
  // first rdf:li, up to the next '<'. For example, <dc:title><rdf:Alt><rdf:li
  // xml:lang="x-default">Lake</rdf:li> gives Lake. With no closing tag, the body is empty and the
  // attribute form is tried instead.
  std::string open = "<";
  open += name;
  size_t at = xmp.find(open);
  while (at != std::string_view::npos) {
    const char next = at + open.size() < xmp.size() ? xmp[at + open.size()] : '\0';
    if (next == '>' || next == ' ' || next == '\n' || next == '\t' || next == '\r') break;
    at = xmp.find(open, at + 1);
  }
  if (at != std::string_view::npos) {
    const size_t close = xmp.find("</" + std::string(name), at);
    std::string_view body = xmp.substr(at, close == std::string_view::npos ? 0 : close - at);
    const size_t li = body.find("<rdf:li");
    if (li != std::string_view::npos) body = body.substr(li);
    const size_t gt = body.find('>');
    if (gt != std::string_view::npos) {
      body = body.substr(gt + 1);
      return CleanText(XmlUnescape(body.substr(0, body.find('<'))));
    }
  }
  // The attribute form is name="value" at its first occurrence anywhere in the packet; only
  // double-quoted values are found.
  const std::string attribute = std::string(name) + "=\"";
  at = xmp.find(attribute);
  if (at == std::string_view::npos) return {};
  const size_t start = at + attribute.size();
  const size_t end = xmp.find('"', start);
  if (end == std::string_view::npos) return {};
  return CleanText(XmlUnescape(xmp.substr(start, end - start)));
}

void ReadXmp(std::string_view xmp, Found& f) {
  f.xmp_title = XmpValue(xmp, "dc:title");
  f.xmp_description = XmpValue(xmp, "dc:description");
  // The first of these names whose value reads as a date is used. A later XMP packet overwrites
  // all three fields.
  for (const char* name : {"exif:DateTimeOriginal", "photoshop:DateCreated", "xmp:CreateDate"}) {
    f.xmp_date = ParseTakenAt(XmpValue(xmp, name));
    if (f.xmp_date) break;
  }
}

void ReadIptc(std::span<const uint8_t> iptc, Found& f) {
  std::string title, caption, date, time;
  // Each dataset is a 0x1C marker byte, a record byte, a dataset byte and a two-byte big-endian
  // size, followed by that many bytes. Any other leading byte, an extended size, or a size running
  // past the end stops the walk and keeps what was already read.
  for (size_t i = 0; i + 5 <= iptc.size();) {
    if (iptc[i] != 0x1C) break;
    const uint8_t record = iptc[i + 1], dataset = iptc[i + 2];
    const size_t size = static_cast<size_t>(iptc[i + 3] << 8 | iptc[i + 4]);
    if ((size & 0x8000) != 0 || i + 5 + size > iptc.size()) break;  // extended sizes are not text
    const std::string value(reinterpret_cast<const char*>(iptc.data() + i + 5), size);
    // Record 2's datasets 5, 120, 55 and 60 are taken as title, caption, date and time; when a
    // dataset repeats, the last one wins.
    if (record == 2 && dataset == 5) title = value;
    if (record == 2 && dataset == 120) caption = value;
    if (record == 2 && dataset == 55) date = value;
    if (record == 2 && dataset == 60) time = value;
    i += 5 + size;
  }
  // CleanText keeps UTF-8 (what record 1:90 can declare) and reads anything else as Latin-1.
  f.iptc_title = CleanText(title);
  f.iptc_description = CleanText(caption);
  // An eight-digit YYYYMMDD becomes YYYY-MM-DD. With at least six time digits, THH:MM:SS is added,
  // and anything after them, such as a zone offset, is dropped.
  if (date.size() == 8) {
    std::string iso = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    if (time.size() >= 6) {
      // Piece by piece: GCC 12 misreports a chain of + after a literal.
      iso += 'T';
      iso += time.substr(0, 2);
      iso += ':';
      iso += time.substr(2, 2);
      iso += ':';
      iso += time.substr(4, 2);
    }
    f.iptc_date = ParseTakenAt(iso);
  }
}

// Photoshop's image resources (a JPEG's APP13): the IPTC record is resource 0x0404.
void ReadPhotoshop(std::span<const uint8_t> res, Found& f) {
  // Each resource has the signature, a two-byte id, a name whose length byte and text are padded
  // to an even total, a four-byte big-endian size, and data padded to an even length. For example,
  // an empty name takes 2 bytes, so the size is at i+8 and the data starts at i+12.
  size_t i = 0;
  while (i + 12 <= res.size() && std::memcmp(res.data() + i, "8BIM", 4) == 0) {
    const unsigned id = res[i + 4] << 8 | res[i + 5];
    size_t name = 1 + res[i + 6];
    name += name % 2;
    const size_t at = i + 6 + name;
    if (at + 4 > res.size()) return;
    const size_t size = Read32(res.data() + at, true);
    // The size is checked against the bytes that remain before subspan is called, so a bad size
    // ends the walk.
    if (size > res.size() - at - 4) return;
    if (id == 0x0404) ReadIptc(res.subspan(at + 4, size), f);
    i = at + 4 + size + size % 2;
  }
}

bool StartsWith(std::span<const uint8_t> b, size_t at, std::string_view text) {
  return at + text.size() <= b.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

void ReadJpeg(std::span<const uint8_t> jpeg, Found& f) {
  for (const auto& s : author::JpegHeaderSegments(jpeg)) {
    // s.start points at the marker; adding 4 skips the marker and the two length bytes, which
    // s.size also counts.
    const size_t body = s.start + 4;
    const auto data = jpeg.subspan(body, s.size - 4);
    // The signature lengths include their NULs: 6 for "Exif", 29 for the XMP namespace, and 14 for
    // the image-resource header.
    if (s.marker == 0xE1 && StartsWith(jpeg, body, std::string_view("Exif\0\0", 6))) {
      ReadTiff(data.subspan(6), f);
    } else if (s.marker == 0xE1 && StartsWith(jpeg, body, std::string_view("http://ns.adobe.com/xap/1.0/\0", 29))) {
      ReadXmp({reinterpret_cast<const char*>(data.data()) + 29, data.size() - 29}, f);
    } else if (s.marker == 0xED && StartsWith(jpeg, body, std::string_view("Photoshop 3.0\0", 14))) {
      ReadPhotoshop(data.subspan(14), f);
    }
  }
}

void ReadPng(std::span<const uint8_t> png, Found& f) {
  // Starting at 8 skips the signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
  // the data and a 4-byte CRC, hence the 12.
  size_t i = 8;
  while (i + 12 <= png.size()) {
    const size_t size = Read32(png.data() + i, true);
    if (size > png.size() - i - 12) return;
    const std::string_view type(reinterpret_cast<const char*>(png.data() + i + 4), 4);
    const auto data = png.subspan(i + 8, size);
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (type == "eXIf") {
      ReadTiff(data, f);
    } else if (type == "tEXt" || type == "iTXt") {
      // keyword \0 [iTXt: compression flag, method, language \0, translated keyword \0] text
      const size_t key_end = text.find('\0');
      if (key_end != std::string_view::npos) {
        const std::string_view key = text.substr(0, key_end);
        std::string_view value = text.substr(key_end + 1);
        bool readable = true;
        if (type == "iTXt") {
          // The language search starts at index 2, past the compression flag and method bytes;
          // only text with a zero compression flag is read.
          readable = value.size() >= 2 && value[0] == 0;  // not compressed
          const size_t lang = value.find('\0', 2);
          const size_t translated = lang == std::string_view::npos ? lang : value.find('\0', lang + 1);
          readable = readable && translated != std::string_view::npos;
          if (readable) value = value.substr(translated + 1);
        }
        if (readable && key == "XML:com.adobe.xmp") ReadXmp(value, f);
        // The Title, Description and Creation Time keywords fill the XMP slots, so they rank as
        // XMP in the final choice; whichever chunk comes later wins.
        if (readable && key == "Title") f.xmp_title = CleanText(value);
        if (readable && key == "Description") f.xmp_description = CleanText(value);
        if (readable && key == "Creation Time") f.xmp_date = ParseTakenAt(value);
      }
    } else if (type == "IDAT" || type == "IEND") {
      // Text chunks after the first image data are not read.
      return;
    }
    i += 12 + size;
  }
}

void ReadWebp(std::span<const uint8_t> webp, Found& f) {
  // The file starts with "RIFF", a 4-byte size and "WEBP". Chunks follow, each with a 4-byte id, a
  // 4-byte little-endian size and data padded to an even length.
  if (!StartsWith(webp, 0, "RIFF") || !StartsWith(webp, 8, "WEBP")) return;
  size_t i = 12;
  while (i + 8 <= webp.size()) {
    const size_t size = Read32(webp.data() + i + 4, false);
    if (size > webp.size() - i - 8) return;
    const auto data = webp.subspan(i + 8, size);
    if (StartsWith(webp, i, "EXIF")) {
      // Some writers keep the JPEG marker's "Exif\0\0" in front.
      ReadTiff(StartsWith(data, 0, std::string_view("Exif\0\0", 6)) ? data.subspan(6) : data, f);
    } else if (StartsWith(webp, i, "XMP ")) {
      ReadXmp({reinterpret_cast<const char*>(data.data()), data.size()}, f);
    }
    i += 8 + size + size % 2;
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Returns the first non-empty text, in argument order.
template <class... T>
std::string FirstText(const T&... texts) {
  for (const std::string* t : {&texts...})
    if (!t->empty()) return *t;
  return {};
}

}  // namespace

// Accepts YYYYMMDD, or YYYY followed by ':' or '-' and then MM?DD, where the character after the
// month is skipped without checking. An optional ' ' or 'T' can follow, then hour, minute and
// second at fixed positions with unchecked separators. The EXIF form YYYY:MM:DD HH:MM:SS and the
// ISO form YYYY-MM-DDTHH:MM:SS both read, and anything after the seconds is ignored. The ranges
// allow a seconds value of 60 for a leap second, while 0000:00:00 fails the year check.
std::optional<TakenAt> ParseTakenAt(std::string_view s) {
  auto number = [&](size_t at, size_t n, int& out) {
    // Takes exactly n digits with no sign, and fails when they run past the end.
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  TakenAt t;
  size_t at = 0;
  if (!number(0, 4, t.year)) return std::nullopt;
  at = 4;
  const bool separated = at < s.size() && (s[at] == ':' || s[at] == '-');
  if (separated) ++at;
  if (!number(at, 2, t.month)) return std::nullopt;
  at += 2 + (separated ? 1 : 0);
  if (!number(at, 2, t.day)) return std::nullopt;
  at += 2;
  if (at < s.size() && (s[at] == ' ' || s[at] == 'T')) {
    number(at + 1, 2, t.hour);
    number(at + 4, 2, t.minute);
    number(at + 7, 2, t.second);
  }
  // Cameras without a set clock write zeros or nonsense.
  if (t.year < 1800 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60)
    return std::nullopt;
  return t;
}

PhotoFacts PhotoFactsOf(std::span<const uint8_t> bytes, std::string_view ext) {
  Found f;
  const std::string e = Lower(ext);
  // An unknown extension reads nothing, and its facts stay empty.
  if (e == ".jpg" || e == ".jpeg" || e == ".jpe" || e == ".jfif") ReadJpeg(bytes, f);
  else if (e == ".tif" || e == ".tiff") ReadTiff(bytes, f);
  else if (e == ".png") ReadPng(bytes, f);
  else if (e == ".webp") ReadWebp(bytes, f);
  PhotoFacts out;
  for (const auto* date : {&f.exif_original, &f.exif_digitized, &f.xmp_date, &f.iptc_date, &f.exif_changed}) {
    if (!*date) continue;
    out.taken = *date;
    break;
  }
  out.title = FirstText(f.xmp_title, f.iptc_title, f.exif_title);
  out.description = FirstText(f.xmp_description, f.iptc_description, f.exif_description);
  return out;
}

PhotoFacts ReadPhotoFacts(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives empty facts rather than an error.
  if (!in) return {};
  const std::string ext = Lower(PathText(file.extension()));
  std::vector<uint8_t> bytes;
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") {
    // Segment by segment up to the first scan: the pixels are never read.
    bytes.resize(2);
    // Copies the start marker, then each segment's marker, length and body in file order, so the
    // buffer is a header that JpegHeaderSegments can walk.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), 2) || bytes[0] != 0xFF || bytes[1] != 0xD8) return {};
    for (;;) {
      uint8_t head[4];
      if (!in.read(reinterpret_cast<char*>(head), 4) || head[0] != 0xFF) break;
      bytes.insert(bytes.end(), head, head + 4);
      // The scan and end-of-image markers end the header; their four bytes are already kept.
      if (head[1] == 0xDA || head[1] == 0xD9) break;
      const size_t length = static_cast<size_t>(head[2] << 8 | head[3]);
      // The length counts its own two bytes, so a length of 0x1234 (4660) adds 4658 body bytes. A
      // length below 2, or a total beyond kMostBytes, stops the loop with what was read so far.
      if (length < 2 || bytes.size() + length > kMostBytes) break;
      const size_t at = bytes.size();
      bytes.resize(at + length - 2);
      if (!in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(length - 2))) break;
    }
  } else {
    // Other formats read their first 1 MiB, or up to 64 MiB for WebP; gcount trims the buffer to
    // what the file held.
    bytes.resize(ext == ".webp" ? kMostBytes : kHeadBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  return PhotoFactsOf(bytes, ext);
}

}  // namespace lf::studio
