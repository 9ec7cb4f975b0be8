#include "trans/reveal_random.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/random.h"

namespace lf {
namespace {

struct RandomKind {
  RandomPiece piece;
  // d for a W x H picture and S steps.
  int64_t (*grid)(int64_t w, int64_t h, int64_t s);
  bool batches;  // max(1, (d div 4) * 4) entries a frame rather than one
};

constexpr RandomKind kRandomKinds[] = {
    {RandomPiece::kRow, [](int64_t, int64_t h, int64_t s) { return std::min(s, h); }, false},
    {RandomPiece::kColumn, [](int64_t w, int64_t, int64_t s) { return std::min(s, w); }, false},
    {RandomPiece::kRectangle, [](int64_t, int64_t h, int64_t s) { return std::min(s, h / 4); },
     true},
    {RandomPiece::kEllipse, [](int64_t, int64_t h, int64_t s) { return std::min(s, h / 8); }, true},
    {RandomPiece::kEllipse, [](int64_t, int64_t, int64_t) { return int64_t{10}; }, false},
};

int32_t Coord(int64_t v) { return static_cast<int32_t>(v); }

}  // namespace

RandomGrid RandomGridFor(int32_t variant, int32_t width, int32_t height, int32_t steps) {
  const RandomKind& kind = kRandomKinds[std::clamp(variant, 1, 5) - 1];
  RandomGrid g;
  g.piece = kind.piece;
  // d = 0 (a picture less than 4 or 8 pixels high) would divide by zero.
  g.d = static_cast<int32_t>(std::max<int64_t>(1, kind.grid(width, height, steps)));
  const bool cells = g.piece == RandomPiece::kRectangle || g.piece == RandomPiece::kEllipse;
  const uint64_t side = static_cast<uint64_t>(g.d) + 1;
  g.entries = static_cast<uint32_t>(cells ? side * side : static_cast<uint64_t>(g.d));
  g.per_frame = kind.batches ? std::max(1, g.d / 4 * 4) : 1;
  return g;
}

Rect RandomEntryBox(const RandomGrid& grid, uint32_t entry, int32_t width, int32_t height) {
  const int64_t W = width, H = height, d = grid.d;
  switch (grid.piece) {
    case RandomPiece::kRow:
      return Rect{0, Coord(H * entry / d), width, Coord(H * (entry + 1) / d)};
    case RandomPiece::kColumn:
      return Rect{Coord(W * entry / d), 0, Coord(W * (entry + 1) / d), height};
    case RandomPiece::kRectangle:
    case RandomPiece::kEllipse: {
      const int64_t x = entry % (d + 1), y = entry / (d + 1);
      // Ellipses are two cells wide and high, centred on grid point (x, y).
      const int64_t back = grid.piece == RandomPiece::kEllipse ? 1 : 0;
      return Rect{Coord(W * (x - back) / d), Coord(H * (y - back) / d), Coord(W * (x + 1) / d),
                  Coord(H * (y + 1) / d)};
    }
  }
  return Rect{};
}

void AddRandomEntry(const RandomGrid& grid, uint32_t entry, int32_t width, int32_t height,
                    SpanUnion& spans) {
  const Rect box = RandomEntryBox(grid, entry, width, height);
  if (grid.piece == RandomPiece::kEllipse) {
    spans.Add(RasterRoundRect(box, box.width(), box.height()));
  } else {
    spans.AddRect(box);
  }
}

int64_t RandomFrameLimit(int32_t steps) {
  // Beyond 2^21 the cube no longer fits; no run gets that far anyway.
  const int64_t s = std::max(steps, 0);
  if (s >= (int64_t{1} << 21)) return std::numeric_limits<int64_t>::max();
  return s * s * s;
}

RevealOrder::RevealOrder(uint32_t count, Random& random) : entries_(count), remaining_(count) {
  for (uint32_t k = 0; k < count; ++k) entries_[k] = k;
  const auto n = static_cast<int32_t>(std::min<uint32_t>(count, std::numeric_limits<int32_t>::max()));
  for (uint32_t k = 0; k < count; ++k) std::swap(entries_[k], entries_[random.Next(n)]);
}

std::vector<uint32_t> RevealOrder::Take(int32_t n) {
  std::vector<uint32_t> out;
  for (int32_t k = 0; k < n && remaining_ > 0; ++k) {
    out.push_back(entries_[--remaining_]);
    if (remaining_ == 0) std::vector<uint32_t>().swap(entries_);
  }
  return out;
}

}  // namespace lf
