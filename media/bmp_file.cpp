#include "media/bmp_file.h"


namespace lf {

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Bitmap32& picture) {
  const int32_t w = picture.width(), h = picture.height();
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  const size_t offset = kFileHeader + kInfoHeader;
  std::vector<uint8_t> out(offset + stride * static_cast<size_t>(h), 0);
  uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, static_cast<uint32_t>(out.size()));
  Put32(p + 10, static_cast<uint32_t>(offset));
  Put32(p + 14, kInfoHeader);
  Put32(p + 18, static_cast<uint32_t>(w));
  Put32(p + 22, static_cast<uint32_t>(h));
  Put16(p + 26, 1);   // planes
  Put16(p + 28, 24);  // bits per pixel
  Put32(p + 34, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
  Put32(p + 38, 2835);  // 72 dots per inch
  Put32(p + 42, 2835);
  for (int32_t y = 0; y < h; ++y) {
    const Color32* src = picture.row(y);
    uint8_t* dst = p + offset + stride * static_cast<size_t>(h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      dst[3 * x] = static_cast<uint8_t>(src[x]);
      dst[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
  }
  return out;
}

}  // namespace lf
