#pragma once
// Copying one stored item out of the program file into a file of its own.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "payload/inflate.h"

namespace lf {

// Largest item the player inflates; anything larger is refused as damaged.
inline constexpr int64_t kMaxUncompressedSize = int64_t{1} << 30;
// Copy buffer of plain mode.
inline constexpr size_t kPlainCopyPiece = 512 * 1024;

// Copies `stored_size` bytes at `position` of `source` into `target`.
//
// Plain mode (`compressed` false) copies the bytes as they are; a
// `stored_size` of 0 copies the whole length of the source file. It reports
// nothing: whatever fails stops the copy, and the target may then be missing
// or short.
//
// Compressed mode inflates the zlib stream found there and writes at most
// `uncompressed_size` bytes. Failures throw ExtractError (zlib's text for a
// damaged stream); no target is written then, and an earlier file of the same
// name stays as it was. The output goes to a temporary name beside the target
// and is renamed into place only when it is complete.
void ExtractItem(const std::filesystem::path& source, const std::filesystem::path& target, bool compressed,
                 int64_t position, int64_t stored_size, int64_t uncompressed_size);

// An item's extension may become part of a file name only when it is a dot
// followed by one to four ASCII letters or digits.
bool IsSafeItemExtension(std::string_view ext);

// `stem` + `ext` ("SSIMG" + ".JPG"); throws ExtractError for an unsafe extension.
std::string ItemFileName(std::string_view stem, std::string_view ext);

}  // namespace lf
