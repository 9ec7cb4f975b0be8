#pragma once
// Small payloads for the payload and tool tests.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "payload/writer.h"

namespace lf::test {

// Bytes that compress a little but not to nothing, different for each seed.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);
// One zlib stream of `data`.
std::vector<uint8_t> Deflate(std::span<const uint8_t> data);
std::vector<uint8_t> Bytes(std::string_view text);

// A spec with two pictures (one captioned and masked), one mask, a preview,
// a background, two tracks and a few strings; `contents` receives the
// uncompressed bytes of the pictures, masks, background and tracks in that
// order when not null.
PayloadSpec SmallSpec(std::vector<std::vector<uint8_t>>* contents = nullptr);

// Writes a program file of `program_size` bytes into `folder` and a screen
// saver made from it and `spec`; returns the screen saver's path.
std::filesystem::path WriteSaver(const std::filesystem::path& folder, const PayloadSpec& spec,
                                 size_t program_size = 3000);

}  // namespace lf::test
