#pragma once
// The two built-in pictures between which the Effects page's preview plays:
// a sunny landscape and a moonlit sea, bright and dark, so that any effect
// is easy to follow between them. They are drawn by code at whatever size
// the preview frame has (119 x 95 at 96 DPI, larger at higher ones).

#include <cstdint>

#include "gfx/bitmap32.h"

namespace lf {

enum class PreviewPicture : uint8_t { kFirst, kSecond };

// The pictures' size at 96 DPI.
constexpr int32_t kPreviewPictureWidth = 119;
constexpr int32_t kPreviewPictureHeight = 95;

// `which` drawn at width x height, opaque; the same size always gives the
// same pixels. An empty size gives an empty bitmap.
Bitmap32 DrawPreviewPicture(PreviewPicture which, int32_t width, int32_t height);

}  // namespace lf
