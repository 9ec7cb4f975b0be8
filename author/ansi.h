#pragma once
// Payload text is single-byte text in the Windows ANSI code page; authors
// write UTF-8. Text is stored in Windows-1252, the code page of Western
// Windows installations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lf::author {

// The Windows-1252 form of UTF-8 `text`, or none when it is not well-formed
// UTF-8 or a character has no place in Windows-1252; `bad` then receives
// why ("U+4E2D, which ...", or the bytes that are not UTF-8).
std::optional<std::string> Utf8ToAnsi(std::string_view text, std::string* bad = nullptr);

// The Windows-1252 byte of a character, or none where the code page has no
// place for it.
std::optional<uint8_t> AnsiByteFor(char32_t cp);

// UTF-8 for display; bytes that Windows-1252 leaves undefined become U+FFFD.
std::string AnsiToUtf8(std::string_view text);

}  // namespace lf::author
