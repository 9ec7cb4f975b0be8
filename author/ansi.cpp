/*
 * Converts between UTF-8 and Windows-1252 one character at a time. Code points below 0x80 and from
 * 0xA0 to 0xFF share their byte value, so only bytes 0x80..0x9F go through kHigh, whose index is
 * the byte minus 0x80.
 */
#include "author/ansi.h"

#include <cstdint>
#include <cstdio>

#include "author/utf8.h"

namespace lf::author {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes without one.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::optional<uint8_t> AnsiByteFor(char32_t cp) {
  // Example: U+00E9 becomes byte 0xE9 here without touching the table, while U+4E2D falls through
  // the search below and gets none.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

std::optional<std::string> Utf8ToAnsi(std::string_view text, std::string* bad) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto cp = DecodeUtf8(text, i);
    if (!cp) {
      // A decoding failure stops the whole conversion; when Utf8Fault gives nothing, `bad` becomes
      // an empty string.
      if (bad) *bad = Utf8Fault(text).value_or("");
      return std::nullopt;
    }
    const auto byte = AnsiByteFor(*cp);
    if (!byte) {
      if (bad) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*cp));
        *bad = std::string(name) + ", which the screen saver's text cannot hold";
      }
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string AnsiToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Table zeros become U+FFFD, which AnsiByteFor has no byte for, so such a byte cannot come
    // back through Utf8ToAnsi.
    if (c >= 0x80 && c < 0xA0) AppendUtf8(out, kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD);
    else AppendUtf8(out, c);
  }
  return out;
}

}  // namespace lf::author
