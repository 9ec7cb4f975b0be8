#pragma once
// Which files the player can use for what, known by their extension and
// checked against the first bytes of their content.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "payload/writer.h"

namespace lf::author {

enum class Use : uint8_t {
  kPicture,     // a slideshow picture, decoded by its extension
  kVideo,       // a slideshow clip, played by the media player
  kMask,        // BMP, PNG or GIF
  kMusic,       // a playlist track
  kPreview,     // the preview picture: a Windows bitmap
  kBanner,      // the configuration panel's banner
  kBackground,  // the background picture
};

std::string_view UseName(Use use);

// The extension of `file` (dot included) when the player accepts it for
// `use`; otherwise none, and `why` says what would have been accepted.
std::optional<std::string> AcceptedExtension(const std::filesystem::path& file, Use use, std::string* why = nullptr);

// Whether the player accepts an extension (dot included, any letter case)
// for `use`.
bool AcceptsExtension(std::string_view ext, Use use);

// Whether the first bytes of a file fit what its extension promises; a
// format without a fixed signature always fits. `head` is at most the first
// 64 bytes.
bool ContentFitsExtension(std::string_view ext, std::span<const uint8_t> head);

// What the first bytes of a file say it is, as the extension a picture or
// clip of that kind is stored under (".webp", ".avi"); none for content
// that no signature of a picture or clip matches. `head` is at most the
// first 64 bytes.
std::optional<std::string> SniffedItemExtension(std::span<const uint8_t> head);

// An image table extension that the picture loader decodes.
bool IsPictureExtension(std::string_view ext);
// What a file of this extension holds ("AVI video clip", "WAV sound"...).
std::string_view KindName(std::string_view ext);

// How hard items of this extension are deflated when packed (a zlib level,
// or kDefaultDeflateLevel).
int DeflateLevelOf(std::string_view ext);
// Gives every compressed item of `spec` the level of its extension.
void SetDeflateLevels(PayloadSpec& spec);

// MaskFormat of a mask file's extension: 0 BMP, 1 PNG, 2 GIF.
std::optional<uint8_t> MaskFormatOf(std::string_view ext);

}  // namespace lf::author
