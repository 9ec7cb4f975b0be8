#pragma once
// The banner strip's picture. The payload's banner section holds one
// picture file, stored plain and without its name, so its first bytes tell
// which decoder reads it. A banner that cannot be read or decoded leaves
// the strip empty; it is never an error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "payload/reader.h"

namespace lf {

// The picture loader's extension for a file that begins with `head`, or
// empty when no format the loader reads begins that way.
std::string_view PictureExtensionOf(std::span<const uint8_t> head);

// Decodes banner bytes with the limits every picture gets; none for bytes
// that are no picture or a damaged one.
std::optional<Picture> DecodeBanner(std::span<const uint8_t> bytes);

// The banner of the payload read from `program`; none when the payload has
// no banner section or its picture cannot be read or decoded.
std::optional<Picture> ReadBanner(const std::filesystem::path& program, const Payload& payload);

// The strip as shown: `width` x `height` pixels of `background`, with the
// picture (if any) at its own size scaled by dpi / 96, centred and clipped
// to the strip; transparent pixels show the background.
Bitmap32 ComposeBanner(const Picture* picture, int32_t width, int32_t height, uint32_t dpi, Color32 background);

}  // namespace lf
