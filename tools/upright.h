#pragma once
// Storing photographs upright when packing: a JPEG or TIFF file whose
// orientation tag asks for a mirror or a turn is turned before it is stored,
// so the player and any viewer of an extracted file show it the same way.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "payload/writer.h"

namespace lf::tools {

struct UprightFile {
  std::vector<uint8_t> bytes;
  std::string ext;  // a turned TIFF is stored as a PNG file
};

// The upright form of the picture `file`, or nothing when it is stored
// upright already (or is no JPEG or TIFF). A JPEG stays a JPEG with its EXIF
// orientation set to 1; a TIFF becomes a PNG. Throws PackError naming the
// file when it cannot be turned or is beyond the player's decoder limits.
std::optional<UprightFile> UprightPicture(const std::filesystem::path& file, const std::string& ext);

// `contents` with every item picture and the background upright.
PayloadSpec WithUprightPictures(const PayloadSpec& contents);

}  // namespace lf::tools
