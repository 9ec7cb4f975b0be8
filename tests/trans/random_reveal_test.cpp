#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "base/random.h"
#include "gfx/raster.h"
#include "gfx/region.h"
#include "trans/effect_frames.h"
#include "trans/effect_run.h"
#include "trans/reveal_random.h"
#include "trans/reveal_spans.h"

namespace lf::test {
namespace {

int64_t Cube(int32_t s) { return int64_t{s} * s * s; }

// Frames of a grid of cells: (d + 1)^2 cells in batches, at most S^3 frames.
int64_t CellFrames(int64_t d, int32_t s) {
  d = std::max<int64_t>(1, d);
  const int64_t cells = (d + 1) * (d + 1);
  const int64_t batch = std::max<int64_t>(1, d / 4 * 4);
  return std::min((cells + batch - 1) / batch, Cube(s));
}

int64_t RowBands(int32_t s, int32_t, int32_t h) { return std::min(s, h); }
int64_t ColumnBands(int32_t s, int32_t w, int32_t) { return std::min(s, w); }
int64_t Rectangles(int32_t s, int32_t, int32_t h) { return CellFrames(std::min(s, h / 4), s); }
int64_t Ellipses(int32_t s, int32_t, int32_t h) { return CellFrames(std::min(s, h / 8), s); }
int64_t LargeEllipses(int32_t s, int32_t, int32_t) { return std::min<int64_t>(121, Cube(s)); }

const EffectFramesCase kRandomFrames[] = {
    {96, RowBands}, {97, ColumnBands}, {98, Rectangles}, {99, Ellipses}, {100, LargeEllipses},
};

INSTANTIATE_TEST_SUITE_P(RandomReveals, EffectFrames,
                         testing::Combine(testing::ValuesIn(kRandomFrames), kEffectFrameSteps,
                                          kEffectFrameSizes),
                         EffectFramesName);

EffectRun RunRandom(int32_t effect, int32_t steps, int32_t width, int32_t height, bool record,
              bool skip_final_frame) {
  EffectRunOptions options;
  options.effect = effect;
  options.steps = steps;
  options.width = width;
  options.height = height;
  options.record_pictures = record;
  options.skip_final_frame = skip_final_frame;
  return RunEffect(options);
}

// For each pixel, the frame (from 1) that first showed it new; 0 if none.
std::vector<uint32_t> UncoveredIn(const EffectRun& run) {
  const int32_t w = run.new_picture.width(), h = run.new_picture.height();
  std::vector<uint32_t> when(static_cast<size_t>(w) * h, 0);
  for (const auto& r : run.records) {
    if (r.info.kind != PresentKind::kEffect) continue;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t& k = when[static_cast<size_t>(y) * w + x];
        if (k == 0 && r.picture->row(y)[x] == run.new_picture.row(y)[x]) k = r.info.frame;
      }
    }
  }
  return when;
}

TEST(RandomReveals, GridSizesOfTheExamples) {
  // "Random Rectangles" at S = 200, H = 600: d = 150, 22 801 cells, 148 per
  // frame, the last frame with the 9 left.
  EXPECT_EQ(CountEffectFrames(RunRandom(98, 200, 150, 600, false, false).records), 155);
  // "Random Large Ellipses" always has 11 x 11 cells; at S = 4 the limit of
  // S^3 = 64 frames ends it first and the final frame fills in the rest.
  EXPECT_EQ(CountEffectFrames(RunRandom(100, 5, 160, 120, false, false).records), 121);
  const EffectRun limited = RunRandom(100, 4, 160, 120, false, true);
  EXPECT_EQ(CountEffectFrames(limited.records), 64);
  EXPECT_FALSE(limited.picture == limited.new_picture);
}

// One band a frame, in random order, each exactly once: at H = 600 and
// S = 200, 200 bands of 3 rows (and the same for columns).
TEST(RandomReveals, EveryBandOnceAFrame) {
  for (const int32_t effect : {96, 97}) {
    const bool rows = effect == 96;
    const EffectRun run = rows ? RunRandom(96, 200, 3, 600, true, true) : RunRandom(97, 200, 600, 3, true, true);
    ASSERT_EQ(CountEffectFrames(run.records), 200) << effect;
    EXPECT_TRUE(run.picture == run.new_picture) << effect;
    const std::vector<uint32_t> when = UncoveredIn(run);
    std::set<uint32_t> frames;
    bool in_order = true;
    for (int32_t band = 0; band < 200; ++band) {
      // The three lines of a band come in the same frame; no other does.
      const auto at = [&](int32_t line, int32_t across) {
        return rows ? when[static_cast<size_t>(line) * 3 + across] : when[static_cast<size_t>(across) * 600 + line];
      };
      const uint32_t f = at(3 * band, 0);
      for (int32_t line = 3 * band; line < 3 * band + 3; ++line) {
        for (int32_t across = 0; across < 3; ++across) ASSERT_EQ(at(line, across), f) << band;
      }
      EXPECT_TRUE(frames.insert(f).second) << "band " << band << " shares frame " << f;
      in_order = in_order && f == static_cast<uint32_t>(band + 1);
    }
    EXPECT_FALSE(in_order) << effect;
  }
}

// Each cell is uncovered whole in one frame, at most a batch of cells a
// frame, and every cell of the picture is used: d = 40 on a 40 x 160
// picture gives cells of 1 x 4 pixels, 41 x 41 cells in batches of 40.
TEST(RandomReveals, EveryCellOnceInBatches) {
  const EffectRun run = RunRandom(98, 40, 40, 160, true, true);
  ASSERT_EQ(CountEffectFrames(run.records), 43);
  EXPECT_TRUE(run.picture == run.new_picture);
  const std::vector<uint32_t> when = UncoveredIn(run);
  std::vector<int> cells_in_frame(44, 0);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const uint32_t f = when[static_cast<size_t>(4 * y) * 40 + x];
      ASSERT_GE(f, 1u);
      for (int32_t row = 4 * y; row < 4 * y + 4; ++row) {
        ASSERT_EQ(when[static_cast<size_t>(row) * 40 + x], f) << x << "," << y;
      }
      ++cells_in_frame[f];
    }
  }
  for (const int n : cells_in_frame) EXPECT_LE(n, 40);
}

// A frame's batch of cells, gathered as spans, is exactly the union of the
// cells' rectangles or ellipses within the picture, checked pixel by pixel.
TEST(RandomReveals, BatchShapeIsTheUnionOfItsCells) {
  constexpr int32_t kW = 97, kH = 83;
  for (const int32_t variant : {3, 4, 5}) {
    const RandomGrid grid = RandomGridFor(variant, kW, kH, 32);
    Random random(11);
    RevealOrder order(grid.entries, random);
    SpanUnion spans(Rect{0, 0, kW, kH});
    for (int batch = 0; batch < 3 && !order.done(); ++batch) {
      const std::vector<uint32_t> entries = order.Take(std::max(grid.per_frame, 9));
      for (const uint32_t e : entries) AddRandomEntry(grid, e, kW, kH, spans);
      const Region shape = spans.Take();
      for (int32_t y = -2; y < kH + 2; ++y) {
        for (int32_t x = -2; x < kW + 2; ++x) {
          bool inside = false;
          for (const uint32_t e : entries) {
            const Rect box = RandomEntryBox(grid, e, kW, kH);
            inside = inside || (grid.piece == RandomPiece::kEllipse
                                    ? InRoundRect(box, box.width(), box.height(), x, y)
                                    : box.Contains(x, y));
          }
          inside = inside && x >= 0 && y >= 0 && x < kW && y < kH;
          ASSERT_EQ(shape.Contains(x, y), inside) << variant << ": " << x << "," << y;
        }
      }
    }
  }
}

TEST(RevealOrder, UsesEveryEntryOnceFromTheEnd) {
  Random random(7);
  RevealOrder order(1000, random);
  std::vector<uint32_t> seen;
  std::vector<size_t> batches;
  while (!order.done()) {
    const auto batch = order.Take(37);
    batches.push_back(batch.size());
    seen.insert(seen.end(), batch.begin(), batch.end());
  }
  EXPECT_EQ(order.remaining(), 0u);
  EXPECT_TRUE(order.Take(37).empty());
  ASSERT_EQ(batches.size(), 28u);  // 27 full batches and the 1 left
  EXPECT_EQ(batches.back(), 1u);
  std::vector<uint32_t> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  for (uint32_t k = 0; k < 1000; ++k) ASSERT_EQ(sorted[k], k);
  EXPECT_FALSE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(std::is_sorted(seen.rbegin(), seen.rend()));
}

TEST(RandomReveals, FrameLimitIsTheCubeWithoutOverflow) {
  EXPECT_EQ(RandomFrameLimit(4), 64);
  EXPECT_EQ(RandomFrameLimit(1291), int64_t{2151685171});  // beyond 32 bits
  EXPECT_EQ(RandomFrameLimit(std::numeric_limits<int32_t>::max()),
            std::numeric_limits<int64_t>::max());
}

// A picture too low for the rectangle or ellipse grid (d = 0) still gets
// one band of cells instead of dividing by zero.
TEST(RandomReveals, LowPicturesKeepOneBandOfCells) {
  const RandomGrid rectangles = RandomGridFor(3, 50, 3, 32);
  EXPECT_EQ(rectangles.d, 1);
  EXPECT_EQ(rectangles.entries, 4u);
  EXPECT_EQ(rectangles.per_frame, 1);
  EXPECT_EQ(RandomEntryBox(rectangles, 0, 50, 3), (Rect{0, 0, 50, 3}));
  EXPECT_EQ(RandomGridFor(4, 50, 7, 32).d, 1);
}

}  // namespace
}  // namespace lf::test
