#pragma once
// UTF-8 as the command reads it from arguments, manifests and file names:
// strictly well-formed, so that no two byte strings name the same text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lf::author {

// The character that starts at `pos` in `text`; `pos` moves past it. None,
// with `pos` unmoved, for a sequence that is not well-formed: a stray or
// missing continuation byte, an overlong form, a surrogate, or a code point
// past U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);

void AppendUtf8(std::string& out, char32_t cp);

// Why `text` is not UTF-8 ("bytes that are not UTF-8 (C3 28 at byte 4)"),
// or none when it is.
std::optional<std::string> Utf8Fault(std::string_view text);

}  // namespace lf::author
