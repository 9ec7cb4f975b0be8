#include "slideshow/prepared_picture.h"

#include <algorithm>
#include <utility>

#include "gfx/resample.h"

namespace lf {

namespace {

// Nearest integer of a non-negative quotient, halves to even.
int32_t RoundedQuotient(int64_t num, int64_t den) {
  const int64_t q = num / den, r = num % den;
  const int64_t twice = 2 * r;
  return static_cast<int32_t>(twice > den || (twice == den && (q & 1) != 0) ? q + 1 : q);
}

// The size of the fitted rectangle of FitRect: the largest with the
// picture's aspect ratio inside the frame.
void FittedSize(int32_t dw, int32_t dh, int32_t sw, int32_t sh, int32_t& w, int32_t& h) {
  w = dw;
  h = dh;
  if (int64_t{sw} * dh >= int64_t{dw} * sh) {
    h = RoundedQuotient(int64_t{sh} * dw, sw);
  } else {
    w = RoundedQuotient(int64_t{sw} * dh, sh);
  }
}

// The picture's pixels drawn over black: transparent parts black, all opaque.
void FlattenInPlace(Picture& picture) {
  if (picture.alpha == PictureAlpha::kTransparency) {
    Bitmap32 flat(picture.bitmap.width(), picture.bitmap.height());
    DrawPicture(picture, flat, 0, 0);
    picture.bitmap = std::move(flat);
  }
  picture.bitmap.SetAlphaOpaque();
  picture.alpha = PictureAlpha::kOpaque;
}

}  // namespace

PlacementPlan PlanPlacement(int32_t size_mode, int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  PlacementPlan plan;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return plan;
  int32_t w = sw, h = sh;
  switch (size_mode) {
    case 1:  // stretched over the frame
      w = dw;
      h = dh;
      break;
    case 0:  // fitted, centred by halves: an odd size loses a pixel
      if (int64_t{dw} * sh > int64_t{dh} * sw) {
        w = static_cast<int32_t>(int64_t{sw} * dh / sh) / 2 * 2;
        h = dh;
      } else {
        w = dw;
        h = static_cast<int32_t>(int64_t{sh} * dw / sw) / 2 * 2;
      }
      break;
    case 2:  // own size, centred: what lies beyond the frame is cut off
      break;
    default:  // own size at a random spot, fitted when larger than the frame
      if (sw > dw || sh > dh) FittedSize(dw, dh, sw, sh, w, h);
      break;
  }
  plan.placed_width = w;
  plan.placed_height = h;
  plan.scaled = w != sw || h != sh;
  plan.visible = Rect{0, 0, w, h};
  if (size_mode == 2) {
    const int32_t left = (dw - sw) / 2, top = (dh - sh) / 2;
    plan.visible = Rect{std::max(0, -left), std::max(0, -top), std::min(sw, dw - left), std::min(sh, dh - top)};
  }
  return plan;
}

void SetDecodeHint(DecodeOptions& options, int32_t size_mode, int32_t frame_width, int32_t frame_height) {
  // Fitted and stretched pictures never need more than the frame in either
  // direction; an unscaled one needs its own pixels.
  const bool may_reduce = size_mode != 2;
  options.target_width = may_reduce ? frame_width : 0;
  options.target_height = may_reduce ? frame_height : 0;
}

PreparedPicture PreparePicture(Picture picture, int32_t size_mode, int32_t frame_width,
                               int32_t frame_height) {
  PreparedPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.plan = PlanPlacement(size_mode, frame_width, frame_height, picture.width, picture.height);
  const Rect visible = out.plan.visible;
  if (visible.empty()) return out;

  FlattenInPlace(picture);
  const Bitmap32& src = picture.bitmap;

  out.pixels.SetSize(visible.width(), visible.height());
  if (src.width() == out.plan.placed_width && src.height() == out.plan.placed_height) {
    out.pixels.CopyRect(src, visible, 0, 0);
  } else {
    // The whole picture laid over the placement rectangle, of which only the
    // visible part is computed.
    const Rect onto{-visible.left, -visible.top, out.plan.placed_width - visible.left,
                    out.plan.placed_height - visible.top};
    ResampleLinear(out.pixels, onto, src, src.bounds());
  }
  return out;
}

PreparedPicture FullSizePicture(Picture picture) {
  PreparedPicture out;
  out.width = picture.width;
  out.height = picture.height;
  FlattenInPlace(picture);
  out.pixels = std::move(picture.bitmap);
  out.plan.placed_width = out.pixels.width();
  out.plan.placed_height = out.pixels.height();
  out.plan.visible = out.pixels.bounds();
  return out;
}

}  // namespace lf
