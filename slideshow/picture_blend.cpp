#include "slideshow/picture_blend.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "slideshow/linear_scale.h"

namespace lf {
namespace {

// x / 255 rounded, exact for 0 <= x <= 255 · 255.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// The mask's blue channel seen over opaque black: blue · alpha / 255.
Plane8 MaskWeights(const Bitmap32& mask) {
  Plane8 p(mask.width(), mask.height());
  for (int32_t y = 0; y < mask.height(); ++y) {
    const Color32* __restrict in = mask.row(y);
    uint8_t* __restrict out = p.row(y);
    for (int32_t x = 0; x < mask.width(); ++x) {
      out[x] = static_cast<uint8_t>(Div255(BlueOf(in[x]) * AlphaOf(in[x])));
    }
  }
  return p;
}

void CopyRowOpaque(Color32* __restrict target, const Color32* __restrict source, int32_t n) {
  for (int32_t i = 0; i < n; ++i) target[i] = source[i] | 0xFF000000u;
}

struct PixmanImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

PixmanImage WrapBits(pixman_format_code_t format, int32_t w, int32_t h, const void* bits, ptrdiff_t stride_bytes) {
  // pixman only reads through source and mask images.
  pixman_image_t* image = pixman_image_create_bits(
      format, w, h, static_cast<uint32_t*>(const_cast<void*>(bits)), static_cast<int>(stride_bytes));
  if (!image) throw std::bad_alloc();
  return PixmanImage(image);
}

PixmanImage WrapBitmap(pixman_format_code_t format, const Bitmap32& b) {
  return WrapBits(format, b.width(), b.height(), b.bits(),
                  b.stride() * static_cast<ptrdiff_t>(sizeof(Color32)));
}

PixmanImage ScaledSource(const Bitmap32& picture, Rect rect) {
  PixmanImage source = WrapBitmap(PIXMAN_x8r8g8b8, picture);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(static_cast<double>(picture.width()) / rect.width()),
                              pixman_double_to_fixed(static_cast<double>(picture.height()) / rect.height()));
  pixman_image_set_transform(source.get(), &scale);
  pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
  return source;
}

// Rows of the picture stretched onto rect, delivered band by band.
constexpr int32_t kBandRows = 32;

void BlendThroughMask(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  const Rect clip = Intersect(rect, target.bounds());
  if (clip.empty() || source.empty()) return;
  // An empty mask leaves everything black: the picture is hidden.
  if (mask && mask->empty()) return;
  const int32_t sx = clip.left - rect.left, sy = clip.top - rect.top;
  const bool scaled = rect.width() != source.width() || rect.height() != source.height();

  // Large reductions are averaged down first: bilinear sampling alone would
  // skip pixels and alias.
  Bitmap32 reduced;
  const Bitmap32* picture = &source;
  if (scaled && (source.width() > 2 * rect.width() || source.height() > 2 * rect.height())) {
    reduced = BoxReduced(source, rect.width(), rect.height());
    picture = &reduced;
  }

  if (!mask) {
    if (scaled) {
      // The x8 source comes out opaque.
      PixmanImage src = ScaledSource(*picture, rect);
      PixmanImage dest = WrapBitmap(PIXMAN_a8r8g8b8, target);
      pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dest.get(), sx, sy, 0, 0, clip.left, clip.top,
                               clip.width(), clip.height());
    } else {
      for (int32_t y = 0; y < clip.height(); ++y) {
        CopyRowOpaque(target.row(clip.top + y) + clip.left, source.row(sy + y) + sx, clip.width());
      }
    }
    return;
  }

  const Plane8 weights = MaskWeights(*mask);
  StretchRows mask_rows(PixelView::Of(weights), rect, clip);
  if (!scaled) {
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
      const StretchRows::Row m = mask_rows.At(y);
      detail::BlendRowByMask(target.row(y) + clip.left, source.row(y - rect.top) + sx, m.first, m.second,
                             m.weight, clip.width());
    }
    return;
  }
  // Scaled: pixman stretches a band of rows (fast), our kernel blends it
  // through the mask while the band is still in cache.
  PixmanImage src = ScaledSource(*picture, rect);
  Bitmap32 band(clip.width(), std::min(kBandRows, clip.height()));
  PixmanImage band_image = WrapBitmap(PIXMAN_a8r8g8b8, band);
  for (int32_t top = clip.top; top < clip.bottom; top += band.height()) {
    const int32_t rows = std::min(band.height(), clip.bottom - top);
    pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, band_image.get(), sx, top - rect.top, 0, 0, 0, 0,
                             clip.width(), rows);
    for (int32_t i = 0; i < rows; ++i) {
      const StretchRows::Row m = mask_rows.At(top + i);
      detail::BlendRowByMask(target.row(top + i) + clip.left, band.row(i), m.first, m.second, m.weight,
                             clip.width());
    }
  }
}

}  // namespace

namespace detail {

void BlendRowByMask(Color32* target, const Color32* source, const uint8_t* mask_first,
                    const uint8_t* mask_second, uint16_t mask_weight, int32_t n) {
  // Chunks small enough for the stack: the source made opaque and the mask
  // widened to one 16-bit weight (0..256) per byte, so that the blend itself
  // is one loop over bytes on 16-bit lanes.
  constexpr int32_t kChunk = 256;
  alignas(16) Color32 opaque[kChunk];
  alignas(16) uint8_t mask[kChunk];
  alignas(16) uint16_t weight[kChunk * 4];
  const auto wb = mask_weight, wa = static_cast<uint16_t>(256 - mask_weight);
  for (int32_t start = 0; start < n; start += kChunk) {
    const int32_t len = std::min(kChunk, n - start);
    const Color32* __restrict s0 = source + start;
    const uint8_t* __restrict m0 = mask_first + start;
    const uint8_t* __restrict m1 = mask_second + start;
    for (int32_t i = 0; i < len; ++i) opaque[i] = s0[i] | 0xFF000000u;
    for (int32_t i = 0; i < len; ++i) {
      mask[i] = static_cast<uint8_t>(static_cast<uint16_t>(m0[i] * wa + m1[i] * wb + 128) >> 8);
    }
    for (int32_t i = 0; i < len; ++i) {
      const auto a = static_cast<uint16_t>(mask[i] + (mask[i] >> 7));
      weight[4 * i] = weight[4 * i + 1] = weight[4 * i + 2] = weight[4 * i + 3] = a;
    }
    auto* __restrict t = reinterpret_cast<uint8_t*>(target + start);
    const auto* __restrict s = reinterpret_cast<const uint8_t*>(opaque);
    for (int32_t j = 0; j < len * 4; ++j) {
      const auto v = static_cast<uint16_t>(s[j] * weight[j] + t[j] * (256 - weight[j]) + 128);
      t[j] = static_cast<uint8_t>(v >> 8);
    }
  }
}

void ComposeOrFallBack(const Bitmap32& source, Bitmap32& target, Rect rect,
                       const std::function<void()>& compose) {
  try {
    compose();
  } catch (const std::exception&) {
    try {
      StretchNearest(target, rect, source, source.bounds());
    } catch (const std::exception&) {
    }
  }
}

}  // namespace detail

void BlendPicture(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  detail::ComposeOrFallBack(source, target, rect,
                            [&] { BlendThroughMask(source, target, rect, mask); });
}

void ApplyMaskAlpha(Bitmap32& target, const Bitmap32* mask_copy) {
  if (!mask_copy || target.empty()) return;
  // The mask copy drawn over a fresh, fully transparent bitmap.
  Bitmap32 t(target.width(), target.height());
  try {
    StretchNearest(t, t.bounds(), *mask_copy, mask_copy->bounds());
  } catch (const std::exception&) {
  }
  for (int32_t y = 0; y < target.height(); ++y) {
    Color32* __restrict out = target.row(y);
    const Color32* __restrict m = t.row(y);
    for (int32_t x = 0; x < target.width(); ++x) {
      const uint32_t blue = Div255(BlueOf(m[x]) * AlphaOf(m[x]));
      out[x] = (out[x] & 0x00FFFFFFu) | (blue << 24);
    }
  }
}

void FlattenOverBlack(Bitmap32& picture) {
  for (int32_t y = 0; y < picture.height(); ++y) {
    Color32* __restrict p = picture.row(y);
    for (int32_t x = 0; x < picture.width(); ++x) {
      const uint32_t a = AlphaOf(p[x]);
      p[x] = Argb(255, Div255(RedOf(p[x]) * a), Div255(GreenOf(p[x]) * a), Div255(BlueOf(p[x]) * a));
    }
  }
}

void DrawBlended(Bitmap32& target, const Bitmap32& picture, int32_t x, int32_t y) {
  const Rect clip = Intersect(Rect{x, y, x + picture.width(), y + picture.height()}, target.bounds());
  if (clip.empty()) return;
  for (int32_t row = clip.top; row < clip.bottom; ++row) {
    Color32* __restrict t = target.row(row) + clip.left;
    const Color32* __restrict s = picture.row(row - y) + (clip.left - x);
    for (int32_t i = 0; i < clip.width(); ++i) {
      const uint32_t a = AlphaOf(s[i]), ia = 255 - a;
      t[i] = Argb(Div255(255 * a + AlphaOf(t[i]) * ia), Div255(RedOf(s[i]) * a + RedOf(t[i]) * ia),
                  Div255(GreenOf(s[i]) * a + GreenOf(t[i]) * ia),
                  Div255(BlueOf(s[i]) * a + BlueOf(t[i]) * ia));
    }
  }
}

void BlendPictureReference(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  Bitmap32 opaque = source;
  opaque.SetAlphaOpaque();
  Bitmap32 work(target.width(), target.height());
  Bitmap32 m;
  if (mask) {
    m.SetSize(target.width(), target.height());
    m.Fill(kBlack32);
    // The mask over black, then stretched into rect.
    Bitmap32 over_black(mask->width(), mask->height());
    for (int32_t y = 0; y < mask->height(); ++y) {
      for (int32_t x = 0; x < mask->width(); ++x) {
        const Color32 p = mask->GetPixel(x, y);
        const uint32_t a = AlphaOf(p);
        over_black.SetPixel(x, y, Argb(255, Div255(RedOf(p) * a), Div255(GreenOf(p) * a),
                                       Div255(BlueOf(p) * a)));
      }
    }
    StretchLinear(m, rect, over_black);
  }
  StretchLinear(work, rect, opaque);
  if (mask) ApplyMaskAlpha(work, &m);
  for (int32_t y = 0; y < target.height(); ++y) {
    for (int32_t x = 0; x < target.width(); ++x) {
      const Color32 s = work.GetPixel(x, y), t = target.GetPixel(x, y);
      const uint32_t a = AlphaOf(s);
      auto mix = [&](uint32_t sc, uint32_t tc) { return Div255(sc * a + tc * (255 - a)); };
      target.SetPixel(x, y, Argb(mix(255, AlphaOf(t)), mix(RedOf(s), RedOf(t)),
                                 mix(GreenOf(s), GreenOf(t)), mix(BlueOf(s), BlueOf(t))));
    }
  }
}

}  // namespace lf
