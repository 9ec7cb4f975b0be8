#include "slideshow/picture_blend.h"

#include <algorithm>
#include <cstring>
#include <exception>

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

void BlendThroughMask(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  const Rect clip = Intersect(rect, target.bounds());
  if (clip.empty() || source.empty()) return;
  const Rect local{rect.left - clip.left, rect.top - clip.top, rect.right - clip.left,
                   rect.bottom - clip.top};

  Plane8 weights;
  if (mask) {
    // An empty mask leaves everything black: the picture is hidden.
    if (mask->empty()) return;
    weights = Plane8(clip.width(), clip.height());
    StretchLinear(weights, local, MaskWeights(*mask));
  }

  // The picture's pixels for the visible part of rect: straight from the
  // source when no scaling is needed, else stretched once.
  Bitmap32 scaled;
  const Bitmap32* pixels = &source;
  int32_t sx = clip.left - rect.left, sy = clip.top - rect.top;
  if (rect.width() != source.width() || rect.height() != source.height()) {
    scaled.SetSize(clip.width(), clip.height());
    StretchLinear(scaled, local, source);
    pixels = &scaled;
    sx = sy = 0;
  }

  for (int32_t y = 0; y < clip.height(); ++y) {
    Color32* t = target.row(clip.top + y) + clip.left;
    const Color32* s = pixels->row(sy + y) + sx;
    if (mask) {
      detail::BlendRowByMask(t, s, weights.row(y), clip.width());
    } else {
      CopyRowOpaque(t, s, clip.width());
    }
  }
}

}  // namespace

namespace detail {

void BlendRowByMask(Color32* target, const Color32* source, const uint8_t* mask, int32_t n) {
  auto* __restrict t = reinterpret_cast<uint8_t*>(target);
  const auto* __restrict s = reinterpret_cast<const uint8_t*>(source);
  const uint8_t* __restrict m = mask;
  for (int32_t i = 0; i < n; ++i) {
    // Weight 0..256 so that 255 takes the source exactly.
    const uint32_t a = m[i] + (m[i] >> 7u);
    const uint32_t ia = 256 - a;
    const ptrdiff_t k = static_cast<ptrdiff_t>(i) * 4;
    t[k + 0] = static_cast<uint8_t>((s[k + 0] * a + t[k + 0] * ia + 128) >> 8);
    t[k + 1] = static_cast<uint8_t>((s[k + 1] * a + t[k + 1] * ia + 128) >> 8);
    t[k + 2] = static_cast<uint8_t>((s[k + 2] * a + t[k + 2] * ia + 128) >> 8);
    t[k + 3] = static_cast<uint8_t>((255 * a + t[k + 3] * ia + 128) >> 8);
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
