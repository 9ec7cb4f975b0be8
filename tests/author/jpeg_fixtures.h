#pragma once
// JPEG files made through libjpeg itself, for what TurboJPEG does not write:
// any sampling factors, a chosen number of progressive scans, CMYK without
// Adobe's marker, pictures larger than a bitmap may be (written a row at a
// time).

#include <cstdint>
#include <functional>
#include <vector>

namespace lf::author {

struct JpegRecipe {
  int32_t width = 64;
  int32_t height = 48;
  // Sampling factors of the components (across, down): Y, Cb, Cr.
  int h[3] = {2, 1, 1};
  int v[3] = {2, 1, 1};
  int scans = 0;  // progressive with this many scans (4 to 190); 0: one sequential scan
  bool cmyk = false;
  bool adobe_marker = true;  // for CMYK: whether the inks are stored inverted, as Adobe's marker says
  int quality = 90;
  std::function<uint32_t(int32_t x, int32_t y)> rgb;  // 0xRRGGBB; smooth ramps when empty
};
std::vector<uint8_t> LibjpegFile(const JpegRecipe& recipe);

// `jpeg` with `count` stray bytes before its end marker, which decoders warn
// of and skip.
std::vector<uint8_t> WithJunkBeforeEnd(const std::vector<uint8_t>& jpeg, size_t count);

}  // namespace lf::author
