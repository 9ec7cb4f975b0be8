/*
 * Copies a decoded picture onto a target bitmap at a position, clipped to the target. Pictures
 * marked kTransparency are alpha-blended byte by byte; all others are copied with their alpha
 * forced to opaque.
 */
#include <algorithm>
#include <cstring>

#include "codec/picture.h"

namespace lf {
namespace {

// (s·a + d·(255 − a)) / 255, rounded, on bytes.
inline uint8_t Mix(uint32_t s, uint32_t d, uint32_t a) {
  // Adding t >> 8 before the last shift stands in for division by 255. With s 255, d 0 and a 255,
  // t is 65153 and the result is 255.
  const uint32_t t = s * a + d * (255 - a) + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

void CopyOpaqueRow(const Color32* __restrict src, Color32* __restrict dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

void BlendRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t n) {
  for (int32_t i = 0; i < 4 * n; i += 4) {
    // The fourth byte of each pixel is the source alpha. The target's own fourth byte is moved
    // toward 255 by the same weight.
    const uint32_t a = src[i + 3];
    dst[i] = Mix(src[i], dst[i], a);
    dst[i + 1] = Mix(src[i + 1], dst[i + 1], a);
    dst[i + 2] = Mix(src[i + 2], dst[i + 2], a);
    dst[i + 3] = Mix(255, dst[i + 3], a);
  }
}

}  // namespace

void DrawPicture(const Picture& picture, Bitmap32& target, int32_t x, int32_t y) {
  const Bitmap32& src = picture.bitmap;
  // Clip in 64 bits: a far-off position must not wrap around.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + src.width(), target.width());
  const int64_t bottom = std::min<int64_t>(int64_t{y} + src.height(), target.height());
  if (left >= right || top >= bottom) return;
  const auto n = static_cast<int32_t>(right - left);
  const bool blend = picture.alpha == PictureAlpha::kTransparency;
  for (int64_t ty = top; ty < bottom; ++ty) {
    // ty - y and left - x are offsets inside the picture. Neither is negative, because top is at
    // least y and left is at least x.
    const Color32* s = src.row(static_cast<int32_t>(ty - y)) + (left - x);
    Color32* d = target.row(static_cast<int32_t>(ty)) + left;
    if (blend) {
      BlendRow(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d), n);
    } else {
      CopyOpaqueRow(s, d, n);
    }
  }
}

}  // namespace lf
