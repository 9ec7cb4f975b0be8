#include "trans/reveal_random.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "base/random.h"

// Table rows name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lf {
namespace {

// The grid's d for a W x H picture and S steps.
int64_t StepsOrHeight(int64_t, int64_t h, int64_t s) { return std::min(s, h); }
int64_t StepsOrWidth(int64_t w, int64_t, int64_t s) { return std::min(s, w); }
int64_t StepsOrQuarterHeight(int64_t, int64_t h, int64_t s) { return std::min(s, h / 4); }
int64_t StepsOrEighthHeight(int64_t, int64_t h, int64_t s) { return std::min(s, h / 8); }
int64_t Ten(int64_t, int64_t, int64_t) { return 10; }

struct RandomKind {
  int32_t effect;  // its number in the catalogue
  RandomPiece piece;
  int64_t (*grid)(int64_t w, int64_t h, int64_t s);
  bool batches;  // max(1, (d div 4) * 4) entries a frame rather than one
};

constexpr RandomKind kRandomKinds[] = {
    {.effect = 96, .piece = RandomPiece::kRow, .grid = StepsOrHeight, .batches = false},
    {.effect = 97, .piece = RandomPiece::kColumn, .grid = StepsOrWidth, .batches = false},
    {.effect = 98, .piece = RandomPiece::kRectangle, .grid = StepsOrQuarterHeight, .batches = true},
    {.effect = 99, .piece = RandomPiece::kEllipse, .grid = StepsOrEighthHeight, .batches = true},
    {.effect = 100, .piece = RandomPiece::kEllipse, .grid = Ten, .batches = false},
};

// How each piece cuts the picture: the band or cell an entry names, and its
// shape in that box.
struct PieceShape {
  RandomPiece piece;
  bool cells;   // (d + 1)^2 cells, entry (d + 1) y + x, rather than d bands
  bool cut_x;   // its x range one of the grid's, else the whole width
  bool cut_y;   // its y range one of the grid's, else the whole height
  int8_t back;  // cells reaching this many cells back: ellipses about a grid point
  bool round;   // an ellipse in its box rather than the box
};

constexpr PieceShape kPieceShapes[] = {
    {.piece = RandomPiece::kRow, .cells = false, .cut_x = false, .cut_y = true},
    {.piece = RandomPiece::kColumn, .cells = false, .cut_x = true, .cut_y = false},
    {.piece = RandomPiece::kRectangle, .cells = true, .cut_x = true, .cut_y = true},
    {.piece = RandomPiece::kEllipse,
     .cells = true,
     .cut_x = true,
     .cut_y = true,
     .back = 1,
     .round = true},
};

constexpr bool RowsInOrder() {
  for (size_t k = 0; k < std::size(kRandomKinds); ++k) {
    if (kRandomKinds[k].effect != 96 + static_cast<int32_t>(k)) return false;
  }
  for (size_t k = 0; k < std::size(kPieceShapes); ++k) {
    if (static_cast<size_t>(kPieceShapes[k].piece) != k) return false;
  }
  return true;
}
static_assert(RowsInOrder());

const PieceShape& ShapeOf(RandomPiece piece) {
  return kPieceShapes[std::min(static_cast<size_t>(piece), std::size(kPieceShapes) - 1)];
}

int32_t Coord(int64_t v) { return static_cast<int32_t>(v); }

}  // namespace

RandomGrid RandomGridFor(int32_t variant, int32_t width, int32_t height, int32_t steps) {
  const RandomKind& kind = kRandomKinds[std::clamp(variant, 1, 5) - 1];
  RandomGrid g;
  g.piece = kind.piece;
  // d = 0 (a picture less than 4 or 8 pixels high) would divide by zero.
  g.d = static_cast<int32_t>(std::max<int64_t>(1, kind.grid(width, height, steps)));
  const bool cells = ShapeOf(g.piece).cells;
  const uint64_t side = static_cast<uint64_t>(g.d) + 1;
  g.entries = static_cast<uint32_t>(cells ? side * side : static_cast<uint64_t>(g.d));
  g.per_frame = kind.batches ? std::max(1, g.d / 4 * 4) : 1;
  return g;
}

Rect RandomEntryBox(const RandomGrid& grid, uint32_t entry, int32_t width, int32_t height) {
  const PieceShape& shape = ShapeOf(grid.piece);
  const int64_t W = width, H = height, d = grid.d;
  const int64_t x = shape.cells ? entry % (d + 1) : entry;
  const int64_t y = shape.cells ? entry / (d + 1) : entry;
  return Rect{shape.cut_x ? Coord(W * (x - shape.back) / d) : 0,
              shape.cut_y ? Coord(H * (y - shape.back) / d) : 0,
              shape.cut_x ? Coord(W * (x + 1) / d) : width,
              shape.cut_y ? Coord(H * (y + 1) / d) : height};
}

void AddRandomEntry(const RandomGrid& grid, uint32_t entry, int32_t width, int32_t height,
                    SpanUnion& spans) {
  const Rect box = RandomEntryBox(grid, entry, width, height);
  if (ShapeOf(grid.piece).round) {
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
