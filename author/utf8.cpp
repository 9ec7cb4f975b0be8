/*
 * Decodes and encodes UTF-8 one code point at a time, using a table of lead-byte ranges. Utf8Fault
 * runs DecodeUtf8 across the text and reports the bytes where decoding first stops.
 */
#include "author/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace lf::author {

namespace {

struct LeadByte {
  unsigned char first, last;  // range of lead bytes
  int extra;                  // continuation bytes that follow
  char32_t min;               // the least code point of this length: below is overlong
};

// C0, C1 and F5..FF never start a sequence.
constexpr LeadByte kLeads[] = {
    {0xC2, 0xDF, 1, 0x80},
    {0xE0, 0xEF, 2, 0x800},
    {0xF0, 0xF4, 3, 0x10000},
};

// Null for ASCII, for continuation bytes (80..BF), and for the leads the table leaves out, so
// callers treat such a byte as the start of no sequence.
const LeadByte* LeadOf(unsigned char c) {
  for (const auto& l : kLeads)
    if (c >= l.first && c <= l.last) return &l;
  return nullptr;
}

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return static_cast<char32_t>(text[pos++]);
  const LeadByte* l = LeadOf(lead);
  // A sequence needs extra + 1 bytes from pos, so when at most extra bytes remain it is cut short.
  if (l == nullptr || text.size() - pos <= static_cast<size_t>(l->extra)) return std::nullopt;
  // 0x3F >> extra keeps the lead's payload bits: 0x1F for two-byte forms, 0x0F for three, 0x07 for
  // four.
  char32_t cp = lead & (0x3F >> l->extra);
  for (int k = 1; k <= l->extra; ++k) {
    const auto c = static_cast<unsigned char>(text[pos + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (c & 0x3F);
  }
  // Range checks come after assembly. For example, E0 80 80 yields 0, below 0x800, so it is
  // overlong. F4 90 80 80 yields 0x110000, which is past the limit. ED A0 80 yields 0xD800, a
  // surrogate.
  if (cp < l->min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  // pos moves only on success, so a failure leaves it on the offending lead.
  pos += static_cast<size_t>(l->extra) + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<std::string> Utf8Fault(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size())
    if (!DecodeUtf8(text, pos)) break;
  // The loop stops with pos on the first bad sequence, so reaching the end means every character
  // decoded.
  if (pos == text.size()) return std::nullopt;
  // The bytes the lead promised, as far as the text has them.
  const LeadByte* l = LeadOf(static_cast<unsigned char>(text[pos]));
  // Shows as many bytes as the lead promises, cut to what remains; an impossible lead shows one
  // byte. In "abcé" with its second byte replaced by 28, C3 at index 3 shows "C3 28".
  const size_t shown = std::min(text.size() - pos, l ? static_cast<size_t>(l->extra) + 1 : 1);
  std::string bytes;
  for (size_t k = 0; k < shown; ++k) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", k ? " " : "", static_cast<unsigned char>(text[pos + k]));
    bytes += hex;
  }
  // The reported position counts bytes from 1.
  return "bytes that are not UTF-8 (" + bytes + " at byte " + std::to_string(pos + 1) + ")";
}

}  // namespace lf::author
