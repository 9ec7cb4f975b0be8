// Feeds arbitrary bytes to the colour profile extraction (through libjpeg,
// libpng and libtiff) and what is done with a profile found: judging it,
// and converting a small picture from it. The first byte picks the format.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "author/colour_convert.h"
#include "author/icc_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr lf::PictureFormat kFormats[] = {lf::PictureFormat::kJpeg, lf::PictureFormat::kPng,
                                                   lf::PictureFormat::kTiff};
  const std::span<const uint8_t> file(data + 1, size - 1);
  const auto profile = lf::author::PictureColourProfile(file, kFormats[data[0] % 3]);
  if (!profile || lf::author::ClassifyProfile(*profile) != lf::author::ProfileKind::kOtherRgb) return 0;
  lf::Bitmap32 picture(4, 4);
  picture.Fill(0xFF40A0E0u);
  try {
    lf::author::ConvertToSrgb(picture, *profile);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
