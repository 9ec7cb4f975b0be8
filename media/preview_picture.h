#pragma once
// The preview mode's one still picture: the plain BMP that the payload
// carries for the small preview of the display settings.

#include <filesystem>
#include <optional>

#include "gfx/bitmap32.h"
#include "payload/temp_folder.h"

namespace lf {

// Reads only the trailer of `program`. Without a payload, with a wrong
// marker or a PreviewSize of 0 or less there is no picture and no error.
// Otherwise the picture is copied to "SSIMG.BMP" in `temp`, decoded as a
// BMP and the file deleted. A program file that cannot be read or a picture
// that cannot be decoded throws (the file then stays for the folder's own
// clean-up).
std::optional<Bitmap32> LoadPreviewPicture(const std::filesystem::path& program, const TempFolder& temp);

// The picture stretched over a whole window of `width` x `height`, whatever
// its proportions; an empty picture gives black.
Bitmap32 StretchPreview(const Bitmap32& picture, int32_t width, int32_t height);

}  // namespace lf
