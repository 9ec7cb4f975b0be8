#pragma once
// Drawing a picture into a rectangle of the frame, optionally through a mask.
//
// A mask's blue channel (weighted by the mask's own alpha over black) is the
// opacity of the picture: white or pure blue shows it, black, red, green or
// yellow hides it, greys blend it with what is already on the frame. The mask
// always covers exactly the picture's rectangle, whatever its own size.

#include <functional>

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

// Stretches `source` into `rect` of `target` (linear resampling) as an opaque
// picture, seen through `mask` when it is given. An empty mask hides the
// picture. Should the composition fail, the picture is drawn without mask.
void BlendPicture(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask);

// Sets the alpha of every pixel of `target` to the blue byte of `mask_copy`
// (stretched to target's size, weighted by its own alpha), keeping colours.
// Nothing happens without a mask copy.
void ApplyMaskAlpha(Bitmap32& target, const Bitmap32* mask_copy);

// Draws the picture over opaque black in place: colours are weighted by
// their alpha and every alpha becomes 255.
void FlattenOverBlack(Bitmap32& picture);

// BlendPicture done step by step with frame-sized work bitmaps, as a
// reference for the one-pass version; the mask is stretched with exact
// block averages and real-valued weights.
void BlendPictureReference(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask);

namespace detail {
// Runs `compose`; if it throws, draws `source` stretched into `rect` of
// `target` instead (nearest pixel, no mask, made opaque), ignoring any
// further error.
void ComposeOrFallBack(const Bitmap32& source, Bitmap32& target, Rect rect,
                       const std::function<void()>& compose);
// target[i] := target[i] + (source[i] − target[i]) · m[i] / 255 with the
// source taken as opaque, where the mask row m lies between two mask rows:
// m[i] = (first[i] · (256 − weight) + second[i] · weight) / 256.
void BlendRowByMask(Color32* target, const Color32* source, const uint8_t* mask_first,
                    const uint8_t* mask_second, uint16_t mask_weight, int32_t n);
}  // namespace detail

}  // namespace lf
