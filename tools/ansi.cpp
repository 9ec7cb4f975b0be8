/*
 * Converts text between UTF-8 and a one-byte code page. In that code page, bytes below 0x80 and
 * from 0xA0 to 0xFF stand for the code point of the same value, and bytes 0x80..0x9F stand for the
 * code points in kHigh. ByteFor and AppendUtf8 are the per-character steps. Utf8ToAnsi decodes
 * each UTF-8 sequence and stops at the first one it cannot map, while AnsiToUtf8 maps every byte
 * and never fails.
 */
#include "tools/ansi.h"

#include <cstdint>
#include <cstdio>

namespace lf::tools {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes without one.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Returns the byte that holds a code point, or nullopt when no byte does; for example U+00E9 gives
// byte 0xE9 at once, without a table search.
std::optional<uint8_t> ByteFor(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

// Writes one to three bytes, so cp must be below 0x10000; U+00E9 becomes C3 A9 and U+FFFD becomes
// EF BF BD.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::optional<std::string> Utf8ToAnsi(std::string_view text, std::string* bad) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t cp = lead;
    int extra = 0;
    if (lead >= 0xF0) extra = 3, cp = lead & 0x07;
    else if (lead >= 0xE0) extra = 2, cp = lead & 0x0F;
    else if (lead >= 0xC0) extra = 1, cp = lead & 0x1F;
    else if (lead >= 0x80) extra = -1;
    // A continuation byte in lead position fails, as does a sequence whose last byte would lie
    // past the end; a single byte (extra 0) never fails here.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      if (bad) *bad = "a byte that is not UTF-8";
      return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    const auto byte = ByteFor(cp);
    // On failure, bad, when given, names the character, such as "U+0100" for a code point no byte
    // holds.
    if (!byte) {
      if (bad) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
        *bad = name;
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
    // Table entries of 0 come out as U+FFFD, the replacement character.
    if (c >= 0x80 && c < 0xA0) AppendUtf8(out, kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD);
    else AppendUtf8(out, c);
  }
  return out;
}

}  // namespace lf::tools
