#include "slideshow/picture_blend.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "gfx/blend.h"
#include "gfx/resample.h"
#include "slideshow/linear_scale.h"

namespace lf {
namespace {

// x / 255 rounded, exact for 0 <= x <= 255 · 255.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// The mask's blue channel seen over opaque black: blue · alpha / 255.
void MaskWeightRow(const Color32* __restrict in, uint8_t* __restrict out, int32_t n) {
  // On 16-bit lanes: blue · alpha and the rounding below stay under 65536.
  for (int32_t x = 0; x < n; ++x) {
    const auto p = static_cast<uint16_t>(static_cast<uint16_t>(in[x] & 0xFF) * static_cast<uint16_t>(in[x] >> 24) + 128);
    out[x] = static_cast<uint8_t>(static_cast<uint16_t>(p + (p >> 8)) >> 8);
  }
}

Plane8 MaskWeights(const Bitmap32& mask) {
  Plane8 p(mask.width(), mask.height());
  for (int32_t y = 0; y < mask.height(); ++y) MaskWeightRow(mask.row(y), p.row(y), mask.width());
  return p;
}

// The mask's weights stretched over `rect`, rows made as they are needed
// unless a large reduction wants the whole mask first.
std::unique_ptr<StretchRows> MaskRows(const Bitmap32& mask, Plane8& weights, Rect rect, Rect clip) {
  if (StretchRows::NeedsReduction(mask.width(), mask.height(), rect)) {
    weights = MaskWeights(mask);
    return std::make_unique<StretchRows>(weights, rect, clip);
  }
  return std::make_unique<StretchRows>(
      mask.width(), mask.height(),
      [&mask](int32_t sy, uint8_t* out) { MaskWeightRow(mask.row(sy), out, mask.width()); }, rect, clip);
}

void CopyRowOpaque(Color32* __restrict target, const Color32* __restrict source, int32_t n) {
  for (int32_t i = 0; i < n; ++i) target[i] = source[i] | 0xFF000000u;
}

// Rows of the stretched picture are made a band at a time and blended while
// the band is still in the cache.
constexpr int32_t kBandRows = 32;

void BlendThroughMask(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  const Rect clip = Intersect(rect, target.bounds());
  if (clip.empty() || source.empty()) return;
  // An empty mask leaves everything black: the picture is hidden.
  if (mask && mask->empty()) return;

  Plane8 weights;
  std::unique_ptr<StretchRows> mask_rows;
  if (mask) mask_rows = MaskRows(*mask, weights, rect, clip);
  auto put_row = [&](int32_t y, const Color32* picture_row) {
    Color32* t = target.row(y) + clip.left;
    if (mask_rows) {
      const StretchRows::Row m = mask_rows->At(y);
      detail::BlendRowByMask(t, picture_row, m.first, m.second, m.weight, clip.width());
    } else {
      CopyRowOpaque(t, picture_row, clip.width());
    }
  };

  if (rect.width() == source.width() && rect.height() == source.height()) {
    for (int32_t y = clip.top; y < clip.bottom; ++y) put_row(y, source.row(y - rect.top) + (clip.left - rect.left));
    return;
  }
  Bitmap32 band(clip.width(), std::min(kBandRows, clip.height()));
  for (int32_t top = clip.top; top < clip.bottom; top += band.height()) {
    const int32_t rows = std::min(band.height(), clip.bottom - top);
    // rect as seen from the band's top-left corner.
    const Rect in_band{rect.left - clip.left, rect.top - top, rect.right - clip.left, rect.bottom - top};
    ResampleLinear(band, in_band, source, source.bounds());
    for (int32_t i = 0; i < rows; ++i) put_row(top + i, band.row(i));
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
    const uint8_t* __restrict m = m0;
    if (mask_weight != 0) {
      for (int32_t i = 0; i < len; ++i) {
        mask[i] = static_cast<uint8_t>(static_cast<uint16_t>(m0[i] * wa + m1[i] * wb + 128) >> 8);
      }
      m = mask;
    }
    // Masks have wide areas that hide or show everything.
    uint8_t any = 0, all = 0xFF;
    for (int32_t i = 0; i < len; ++i) any |= m[i], all &= m[i];
    if (any == 0) continue;
    if (all == 0xFF) {
      Color32* __restrict out = target + start;
      for (int32_t i = 0; i < len; ++i) out[i] = s0[i] | 0xFF000000u;
      continue;
    }
    for (int32_t i = 0; i < len; ++i) opaque[i] = s0[i] | 0xFF000000u;
    // Each pixel's weight (0..256) in all four of its 16-bit lanes.
    for (int32_t i = 0; i < len; ++i) {
      const uint64_t lanes = static_cast<uint64_t>(m[i] + (m[i] >> 7)) * 0x0001000100010001ull;
      std::memcpy(weight + 4 * i, &lanes, sizeof lanes);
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
      // The picture counts as opaque here too, whatever alpha it brought.
      const Rect clip = Intersect(rect, target.bounds());
      for (int32_t y = clip.top; y < clip.bottom; ++y) {
        Color32* __restrict row = target.row(y);
        for (int32_t x = clip.left; x < clip.right; ++x) row[x] |= 0xFF000000u;
      }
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

void BlendPictureReference(const Bitmap32& source, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  Bitmap32 opaque = source;
  opaque.SetAlphaOpaque();
  Bitmap32 work(target.width(), target.height());
  Bitmap32 m;
  if (mask) {
    m.SetSize(target.width(), target.height());
    m.Fill(kBlack32);
    // The mask over black, stretched into rect.
    Bitmap32 over_black = *mask;
    FlattenOverBlack(over_black);
    ResampleLinearReference(m, rect, over_black, over_black.bounds());
  }
  ResampleLinear(work, rect, opaque, opaque.bounds());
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
