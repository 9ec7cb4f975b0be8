#pragma once
// What a photograph says about itself: when it was taken, its title and its
// description, from its EXIF block, XMP packet or IPTC record (JPEG, TIFF,
// PNG and WebP files). Read from the file's head only, so a thousand
// photographs are sorted by date quickly.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lf::studio {

struct TakenAt {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend auto operator<=>(const TakenAt&, const TakenAt&) = default;
};

struct PhotoFacts {
  std::optional<TakenAt> taken;
  std::string title;        // UTF-8; empty when none
  std::string description;  // UTF-8; empty when none
};

// The facts of a file's bytes (its head or all of it); `ext` names the
// format (".jpg"). Damaged metadata gives no facts, never an error.
PhotoFacts PhotoFactsOf(std::span<const uint8_t> bytes, std::string_view ext);

// Reads as much of `file` as its metadata needs; no facts for a file that
// cannot be read.
PhotoFacts ReadPhotoFacts(const std::filesystem::path& file);

// "2023:07:14 18:22:05" (EXIF), "2023-07-14T18:22:05" (XMP) or "20230714"
// (IPTC), or nothing.
std::optional<TakenAt> ParseTakenAt(std::string_view text);

}  // namespace lf::studio
