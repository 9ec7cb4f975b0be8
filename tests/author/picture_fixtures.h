#pragma once
// Pictures, photographs and packing helpers shared by the tests of storing
// pictures.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "author/store_picture.h"
#include "gfx/bitmap32.h"

namespace lf::author {

using Bytes = std::vector<uint8_t>;

// Largest difference of any colour byte; the pictures must have one size.
int MaxDifference(const Bitmap32& a, const Bitmap32& b);

// A w × h picture. Blocky: flat in each 8 × 8 block, so that a lossless
// turn decodes to exactly the turned pixels. Otherwise smooth ramps, which a
// JPEG encoded again keeps close.
Bitmap32 Pattern(int32_t w, int32_t h, bool blocky);

// `b` as a JPEG of quality 100.
Bytes JpegOf(const Bitmap32& b, int subsampling);

// `jpeg` with an EXIF block (big-endian) after SOI holding an image
// description and the orientation.
Bytes WithExif(const Bytes& jpeg, int orientation);

// A TIFF file of `b` (RGB, 8 bits) written to `file`, with the given
// orientation tag and, when not empty, the colour profile `icc`.
Bytes TiffFile(const std::filesystem::path& file, const Bitmap32& b, int orientation, const Bytes& icc = {});

// Packs the single picture of `folder` and extracts it again; returns the
// screen saver's bytes and the extracted file.
struct Packed {
  Bytes saver;
  std::filesystem::path item;
};
Packed PackAndExtract(const std::filesystem::path& folder, const std::filesystem::path& work,
                      const StoreOptions& store = {});

// Packs the one file `name` holding `file`; returns the PackError's message,
// or "packed" when it packed.
std::string PackRefusal(const std::string& name, const Bytes& file);

}  // namespace lf::author
