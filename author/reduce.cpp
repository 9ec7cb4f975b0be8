/*
 * Shrinks pictures by area averaging: Spans works out once per axis which source pixels each
 * destination pixel covers and by what share, and ReduceByArea combines row and column spans per
 * destination pixel; FitWithin picks a size of the same aspect.
 */
#include "author/reduce.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace lf::author {

namespace {

// The source pixels one destination pixel covers on one axis, with the
// share of each (the shares sum to 1).
struct Span {
  int32_t first = 0;
  std::vector<float> weights;
};

// Example: src 5, dst 2 gives scale 2.5; pixel 0 covers 0..2.5, so sources 0, 1 and 2 with weights
// 0.4, 0.4 and 0.2, and pixel 1 covers sources 2, 3 and 4 with 0.2, 0.4 and 0.4.
std::vector<Span> Spans(int32_t src, int32_t dst) {
  std::vector<Span> spans(static_cast<size_t>(dst));
  const double scale = static_cast<double>(src) / dst;
  for (int32_t i = 0; i < dst; ++i) {
    const double from = i * scale, to = (i + 1) * scale;
    Span& s = spans[static_cast<size_t>(i)];
    s.first = static_cast<int32_t>(std::floor(from));
    const auto last = std::min<int32_t>(src - 1, static_cast<int32_t>(std::ceil(to)) - 1);
    for (int32_t k = s.first; k <= last; ++k) {
      const double covered = std::min<double>(to, k + 1) - std::max<double>(from, k);
      s.weights.push_back(static_cast<float>(covered / scale));
    }
  }
  return spans;
}

}  // namespace

BoxSize FitWithin(int32_t width, int32_t height, BoxSize box) {
  if (Fits(width, height, box)) return {width, height};
  // The tighter side sets the scale; the other side is rounded.
  if (int64_t{width} * box.height >= int64_t{height} * box.width) {
    const auto h = static_cast<int32_t>((int64_t{height} * box.width + width / 2) / width);
    return {box.width, std::max(1, h)};
  }
  const auto w = static_cast<int32_t>((int64_t{width} * box.height + height / 2) / height);
  return {std::max(1, w), box.height};
}

bool Fits(int32_t width, int32_t height, BoxSize box) { return width <= box.width && height <= box.height; }

Bitmap32 ReduceByArea(const Bitmap32& src, int32_t width, int32_t height, bool weigh_by_alpha) {
  if (width > src.width() || height > src.height() || width < 1 || height < 1)
    throw std::invalid_argument("ReduceByArea only reduces");
  Bitmap32 out(width, height);
  const std::vector<Span> columns = Spans(src.width(), width), rows = Spans(src.height(), height);
  // One row of sums per channel (blue, green, red, alpha), then per pixel.
  std::vector<float> sums(static_cast<size_t>(width) * 4);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    const Span& r = rows[static_cast<size_t>(y)];
    // Each contributing source row is summed across its columns first, then added to the row of
    // sums by its vertical share.
    for (size_t k = 0; k < r.weights.size(); ++k) {
      const Color32* in = src.row(r.first + static_cast<int32_t>(k));
      const float wy = r.weights[k];
      float* acc = sums.data();
      for (const Span& c : columns) {
        float b = 0, g = 0, red = 0, a = 0;
        for (size_t j = 0; j < c.weights.size(); ++j) {
          const Color32 p = in[c.first + static_cast<int32_t>(j)];
          // Colours are summed weighted by alpha and divided by the summed weight: half opaque red
          // and half fully transparent gives red 255, alpha lround(127.5) = 128. Unweighted, the
          // summed weight stays near 255, giving the plain mean and an opaque pixel.
          const float alpha = weigh_by_alpha ? static_cast<float>(p >> 24) : 255.0f;
          const float w = c.weights[j] * alpha;
          b += w * static_cast<float>(p & 0xFF);
          g += w * static_cast<float>(p >> 8 & 0xFF);
          red += w * static_cast<float>(p >> 16 & 0xFF);
          a += w;
        }
        acc[0] += wy * b, acc[1] += wy * g, acc[2] += wy * red, acc[3] += wy * a;
        acc += 4;
      }
    }
    Color32* o = out.row(y);
    for (int32_t x = 0; x < width; ++x) {
      const float* acc = &sums[static_cast<size_t>(x) * 4];
      // With alpha weighing, reached when every covered pixel has alpha 0.
      if (acc[3] <= 0.0f) {
        o[x] = 0;  // wholly transparent
        continue;
      }
      const auto channel = [&](int i) {
        return static_cast<Color32>(std::clamp(std::lround(acc[i] / acc[3]), 0L, 255L));
      };
      const Color32 alpha = weigh_by_alpha ? static_cast<Color32>(std::clamp(std::lround(acc[3]), 0L, 255L)) : 255;
      o[x] = alpha << 24 | channel(2) << 16 | channel(1) << 8 | channel(0);
    }
  }
  return out;
}

}  // namespace lf::author
