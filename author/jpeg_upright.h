#pragma once
// Turning a JPEG photograph upright with TurboJPEG.

#include <cstdint>
#include <span>
#include <vector>

#include "codec/picture.h"

namespace lf::author {

struct TurnedJpeg {
  std::vector<uint8_t> bytes;
  bool lossless = false;  // false: decoded, turned and encoded again
};

// The JPEG `jpeg` (whose pixels are stored with `orientation`, 2 to 8) turned
// upright, its EXIF orientation set to 1 and its other metadata kept. The
// turn is lossless where the picture's size allows it; where a lossless turn
// would have to drop partial blocks at an edge, the picture is decoded,
// turned and encoded at quality 95 with its chroma subsampling. Pictures
// beyond `limits` are refused. Throws DecodeError.
TurnedJpeg TurnJpegUpright(std::span<const uint8_t> jpeg, int orientation, const DecodeLimits& limits = {});

}  // namespace lf::author
