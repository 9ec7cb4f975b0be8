#pragma once
// The pieces of the random reveals (effects 96-100, variants 1-5): a grid of
// bands or cells, a shuffled order of its entries consumed from the end, and
// the shape each entry uncovers.

#include <cstdint>
#include <vector>

#include "gfx/rect.h"
#include "trans/reveal_spans.h"

namespace lf {

class Random;

enum class RandomPiece : uint8_t {
  kRow,        // a full-width band
  kColumn,     // a full-height band
  kRectangle,  // a grid cell
  kEllipse,    // an ellipse two cells wide and high about a grid point
};

struct RandomGrid {
  RandomPiece piece = RandomPiece::kRow;
  int32_t d = 1;          // bands, or cells a side less one
  uint32_t entries = 1;   // d bands, or (d + 1)^2 cells
  int32_t per_frame = 1;  // entries used per frame
};

// The grid of a variant for a W x H picture and S steps. A picture too low
// for a single band of cells still gets one, so every size animates.
RandomGrid RandomGridFor(int32_t variant, int32_t width, int32_t height, int32_t steps);

// The box of one entry: a band, a cell, or the box of the cell's ellipse.
// A cell is entry (d + 1) * y + x.
Rect RandomEntryBox(const RandomGrid& grid, uint32_t entry, int32_t width, int32_t height);
// Adds the shape of one entry.
void AddRandomEntry(const RandomGrid& grid, uint32_t entry, int32_t width, int32_t height,
                    SpanUnion& spans);

// Frames a random reveal may show at most: S^3, saturated.
int64_t RandomFrameLimit(int32_t steps);

// The entries 0..count-1 in random order, used from the end. Each entry is
// exchanged in turn with one at a uniformly random place; the list is
// released with its last entry.
class RevealOrder {
 public:
  RevealOrder(uint32_t count, Random& random);

  // Takes up to `n` entries from the end.
  std::vector<uint32_t> Take(int32_t n);
  bool done() const { return remaining_ == 0; }
  size_t remaining() const { return remaining_; }

 private:
  std::vector<uint32_t> entries_;
  size_t remaining_;
};

}  // namespace lf
