#pragma once
// `lumaframer extract`: writing every item of a screen saver into a folder.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace lf::author {

struct ExtractAllResult {
  std::vector<std::filesystem::path> written;
  int failed = 0;
};

// Writes every picture, clip, mask, track, the background and the preview
// of `saver` into `folder`, inflated, under names of our own
// ("image-01.jpg", "mask-01.png", "track-01.wav", "background.png",
// "preview.bmp"); no name comes from the payload except a checked extension.
// Reports each file or failure on `out`. Throws PayloadError for a damaged
// payload and std::runtime_error when `folder` cannot be used.
ExtractAllResult ExtractAll(const std::filesystem::path& saver, const std::filesystem::path& folder,
                            std::ostream& out);

}  // namespace lf::author
