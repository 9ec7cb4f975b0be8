/*
 * Rewrites the numbers a JPEG's metadata holds so they match its current pixels. MatchMetadata
 * first edits the EXIF block in place through the TIFF helpers, which only overwrite tags already
 * present. It then rebuilds each XMP APP1 segment whose packet WithXmpNumbers changed.
 * WithXmpNumbers finds each property name written as an attribute or an element and replaces its
 * value only where that value is a plain number.
 */
#include "author/jpeg_metadata.h"

#include <cstring>
#include <optional>

#include "author/jpeg_markers.h"
#include "author/orientation.h"
#include "author/orientation_tag.h"

namespace lf::author {

namespace {

constexpr uint8_t kApp1 = 0xE1;
// The identifier includes its terminating NUL byte, 29 bytes in all, which the packet follows.
constexpr std::string_view kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr size_t kMaxSegmentLength = 0xFFFF;  // the length field's own two bytes included

// EXIF tags, and the XMP properties that repeat them.
constexpr uint16_t kOrientation = 274, kImageWidth = 256, kImageLength = 257, kExifIfd = 34665,
                   kPixelXDimension = 40962, kPixelYDimension = 40963;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t SkipSpaces(const std::string& text, size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

// Whether text[from, to) is a number with optional spaces around it.
bool IsNumberText(const std::string& text, size_t from, size_t to) {
  from = SkipSpaces(text, from);
  while (to > from && IsSpace(text[to - 1])) --to;
  if (from == to) return false;
  for (size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Where the value of the property named at `at` lies: [first, last).
struct ValueSpan {
  size_t first = 0, last = 0;
};

// Accepts `name = "v"` with spaces around the '=', in either quote. The value runs to the next
// occurrence of the same quote character.
std::optional<ValueSpan> AttributeValue(const std::string& text, size_t name_end) {
  size_t at = SkipSpaces(text, name_end);
  if (at >= text.size() || text[at] != '=') return std::nullopt;
  at = SkipSpaces(text, at + 1);
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
  const size_t close = text.find(text[at], at + 1);
  if (close == std::string::npos) return std::nullopt;
  return ValueSpan{at + 1, close};
}

std::optional<ValueSpan> ElementValue(const std::string& text, size_t name_end) {
  // The name must end at '>' or a space, so a longer name that starts with it is not taken for it.
  if (name_end >= text.size() || (text[name_end] != '>' && !IsSpace(text[name_end]))) return std::nullopt;
  const size_t open_end = text.find('>', name_end);
  // An opening tag ending in "/>" has no content, so there is nothing to replace.
  if (open_end == std::string::npos || text[open_end - 1] == '/') return std::nullopt;
  // The value runs up to the next '<'. A nested element therefore yields non-numeric text and is
  // left alone.
  const size_t close = text.find('<', open_end + 1);
  if (close == std::string::npos) return std::nullopt;
  return ValueSpan{open_end + 1, close};
}

void MatchExif(std::span<uint8_t> tiff, BoxSize size, bool turned) {
  const auto header = ReadTiffHeader(tiff);
  if (!header) return;
  const auto set = [&](uint32_t ifd, uint16_t tag, uint32_t value) {
    if (const auto t = FindTiffTagAt(tiff, ifd, tag)) SetTiffNumber(tiff, *t, value);
  };
  const auto width = static_cast<uint32_t>(size.width), height = static_cast<uint32_t>(size.height);
  set(header->first_ifd, kImageWidth, width);
  set(header->first_ifd, kImageLength, height);
  if (const auto pointer = FindTiffTagAt(tiff, header->first_ifd, kExifIfd))
    if (const auto exif_ifd = TiffNumber(tiff, *pointer)) {
      set(*exif_ifd, kPixelXDimension, width);
      set(*exif_ifd, kPixelYDimension, height);
    }
  // The thumbnail is the second directory's; without the link to it, no
  // reader finds it.
  if (turned)
    if (const auto link = NextIfdLink(tiff, header->first_ifd)) std::memset(&tiff[*link], 0, 4);
  // Last, so that no value of a damaged structure written over it above
  // leaves it saying otherwise.
  set(header->first_ifd, kOrientation, kUpright);
}

}  // namespace

std::string WithXmpNumbers(std::string packet, std::span<const XmpNumber> numbers) {
  for (const XmpNumber& n : numbers) {
    const std::string value = std::to_string(n.value);
    size_t at = 0;
    while ((at = packet.find(n.name, at)) != std::string::npos) {
      const size_t name_end = at + n.name.size();
      std::optional<ValueSpan> v;
      // A name after '<' is an element. A name after a space is an attribute. Any other match,
      // such as the tail of a longer name or a closing tag after "</", is skipped.
      if (at > 0 && packet[at - 1] == '<') v = ElementValue(packet, name_end);
      else if (at > 0 && IsSpace(packet[at - 1])) v = AttributeValue(packet, name_end);
      if (!v || !IsNumberText(packet, v->first, v->last)) {
        at = name_end;
        continue;
      }
      // ` tiff:ImageWidth="4000"` with 1000 becomes ` tiff:ImageWidth="1000"`.
      packet.replace(v->first, v->last - v->first, value);
      // Searching resumes after the new value, so the replaced text is never scanned again.
      at = v->first + value.size();
    }
  }
  return packet;
}

void MatchMetadata(std::vector<uint8_t>& jpeg, BoxSize size, bool turned) {
  if (const auto exif = FindExifBlock(jpeg)) MatchExif(std::span(jpeg).subspan(exif->offset, exif->size), size, turned);

  const XmpNumber numbers[] = {{"tiff:Orientation", kUpright},
                               {"tiff:ImageWidth", static_cast<uint32_t>(size.width)},
                               {"tiff:ImageLength", static_cast<uint32_t>(size.height)},
                               {"exif:PixelXDimension", static_cast<uint32_t>(size.width)},
                               {"exif:PixelYDimension", static_cast<uint32_t>(size.height)}};
  const std::vector<JpegSegment> segments = JpegHeaderSegments(jpeg);
  // From the last, so that a segment changing size moves none still to come.
  for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
    // Data starts past the two marker bytes and the two length bytes.
    const size_t data = s->start + 4;
    // The size test comes first, so the memcmp never reads past the segment.
    if (s->marker != kApp1 || s->size < 4 + kXmpId.size() ||
        std::memcmp(&jpeg[data], kXmpId.data(), kXmpId.size()) != 0)
      continue;
    const auto* packet_start = reinterpret_cast<const char*>(&jpeg[data + kXmpId.size()]);
    const std::string packet(packet_start, s->start + s->size - data - kXmpId.size());
    const std::string edited = WithXmpNumbers(packet, numbers);
    // The new length field counts itself, the identifier and the edited packet.
    const size_t length = 2 + kXmpId.size() + edited.size();
    // An unchanged packet is left as it is. So is one that no longer fits the 16-bit length field,
    // keeping its old values.
    if (edited == packet || length > kMaxSegmentLength) continue;
    std::vector<uint8_t> segment = {0xFF, kApp1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    segment.insert(segment.end(), kXmpId.begin(), kXmpId.end());
    segment.insert(segment.end(), edited.begin(), edited.end());
    const auto first = jpeg.begin() + static_cast<ptrdiff_t>(s->start);
    // Erase returns the position where the old segment began, and the rebuilt one is inserted
    // there.
    jpeg.insert(jpeg.erase(first, first + static_cast<ptrdiff_t>(s->size)), segment.begin(), segment.end());
  }
}

}  // namespace lf::author
