#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "gfx/bitmap32.h"
#include "trans/effect_frames.h"
#include "trans/effect_run.h"
#include "trans/line_drop_box.h"

namespace lf::test {
namespace {

// --- Frame counts ----------------------------------------------------------

int64_t StepsMinusOne(int32_t s, int32_t, int32_t) { return int64_t{s} - 1; }

int64_t CeilDiv(int64_t a, int64_t b) { return a > 0 ? (a + b - 1) / b : 0; }

// The box's half-width runs from one step to W div 2 (or back) by
// max(W div S, 1) pixels.
int64_t BoxFrames(int32_t s, int32_t w, int32_t) {
  return CeilDiv(w / 2, std::max(w / s, 1));
}

struct SpiralSizes {
  int64_t bw, bh, speed, limit;
};

SpiralSizes SpiralOf(int32_t s, int32_t w, int32_t h) {
  return {CeilDiv(w, 8), CeilDiv(h, 8), CeilDiv(int64_t{4} * h, s), int64_t{4} * s + 1};
}

// A leg of `length` pixels takes ceil(length / speed) frames: a move that
// passes the bound stops on it. A bound already passed costs one move.
int64_t LegFrames(int64_t length, int64_t speed) {
  return std::max<int64_t>(1, CeilDiv(length, speed));
}

// Inside out the legs (right, down, left, up, right, ...) are 1, 1, 1, 2, 2,
// 3, 3, ... blocks long, and the sweep ends on the fourth upward leg when the
// block reaches the top edge. (That fourth leg is the first at or beyond the
// left edge when three blocks from the centre do not reach it, as on both
// test sizes.)
int64_t SpiralOutFrames(int32_t s, int32_t w, int32_t h) {
  const SpiralSizes sp = SpiralOf(s, w, h);
  EXPECT_GT(w / 2 - 3 * sp.bw, 0) << "size outside this count's reach";
  const int64_t blocks[] = {1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
  int64_t frames = 0;
  for (size_t i = 0; i < std::size(blocks); ++i) {
    frames += LegFrames(blocks[i] * (i % 2 == 0 ? sp.bw : sp.bh), sp.speed);
  }
  frames += LegFrames(h / 2 + 3 * sp.bh, sp.speed);  // from the bottom bound to the top edge
  return std::min(frames, sp.limit);
}

// Outside in, lap k's legs run between bounds that have moved in by k - 1 or
// k blocks, and the sweep ends at the turn where two opposite bounds cross.
int64_t SpiralInFrames(int32_t s, int32_t w, int32_t h) {
  const SpiralSizes sp = SpiralOf(s, w, h);
  const int64_t W = w, H = h, bw = sp.bw, bh = sp.bh, v = sp.speed;
  int64_t frames = 0;
  for (int64_t k = 1; frames < sp.limit; ++k) {
    frames += LegFrames(k == 1 ? W - bw + 1 : W - 2 * (k - 1) * bw + 2, v);  // right
    if (H + 2 < 2 * k * bh) break;
    frames += LegFrames(k == 1 ? H - bh + 1 : H - (2 * k - 1) * bh + 2, v);  // down
    if (W + 2 < 2 * k * bw) break;
    frames += LegFrames(W - (2 * k - 1) * bw + 2, v);  // left
    if (H + 2 < (2 * k + 1) * bh) break;
    frames += LegFrames(H - 2 * k * bh + 2, v);  // up
    if (W + 2 < (2 * k + 1) * bw) break;
  }
  return std::min(frames, sp.limit);
}

const EffectFramesCase kLineDropFrames[] = {
    {65, StepsMinusOne}, {66, StepsMinusOne}, {67, StepsMinusOne}, {68, StepsMinusOne},
    {69, BoxFrames},     {70, BoxFrames},     {101, SpiralOutFrames}, {102, SpiralInFrames},
};

INSTANTIATE_TEST_SUITE_P(LineDrops, EffectFrames,
                         testing::Combine(testing::ValuesIn(kLineDropFrames), kEffectFrameSteps,
                                          kEffectFrameSizes),
                         EffectFramesName);

TEST(LineDropCounts, AgreeWithWorkedExamples) {
  EXPECT_EQ(BoxFrames(4, 160, 120), 2);  // half-widths 40 and 80
  EXPECT_EQ(BoxFrames(200, 160, 120), 80);  // one pixel a frame
  // 160 x 120 at S = 200: blocks 20 x 15, 3 pixels a frame.
  EXPECT_EQ(SpiralOutFrames(200, 160, 120), 371);
  // At S = 4 (120 pixels a frame) both sweeps meet the 4S + 1 frame limit.
  EXPECT_EQ(SpiralOutFrames(4, 160, 120), 17);
  EXPECT_EQ(SpiralInFrames(4, 160, 120), 17);
}

// --- Helpers ---------------------------------------------------------------

// The picture on the target after each effect frame, by frame number.
std::map<uint32_t, const Bitmap32*> FramePictures(const EffectRun& run) {
  std::map<uint32_t, const Bitmap32*> out;
  for (const auto& r : run.records) {
    if (r.info.kind == PresentKind::kEffect && r.picture) out[r.info.frame] = &*r.picture;
  }
  return out;
}

std::vector<PresentInfo> EffectPresents(const EffectRun& run) {
  std::vector<PresentInfo> out;
  for (const auto& r : run.records) {
    if (r.info.kind == PresentKind::kEffect) out.push_back(r.info);
  }
  return out;
}

// --- Line drops ------------------------------------------------------------

struct LineDropCase {
  int32_t effect;
  bool horizontal;  // the wipe moves along x
  bool from_start;  // uncovers from the left or top edge
};

// Each frame shows the new picture on the uncovered side of the edge e and,
// on the other side, the new picture's line at e drawn out to the far edge.
TEST(LineDrops, UncoverFromTheirSideAndDrawTheEdgeLineOut) {
  const LineDropCase cases[] = {
      {65, true, true}, {66, true, false}, {67, false, true}, {68, false, false}};
  for (const LineDropCase& c : cases) {
    for (int32_t steps : {4, 30}) {  // no rounding ties on 160 x 120
      EffectRunOptions options;
      options.effect = c.effect;
      options.steps = steps;
      options.record_pictures = true;
      const EffectRun run = RunEffect(options);
      const auto pictures = FramePictures(run);
      ASSERT_EQ(pictures.size(), static_cast<size_t>(steps - 1)) << c.effect;
      const auto presents = EffectPresents(run);
      EXPECT_EQ(presents.size(), 2 * pictures.size()) << "two presents a frame";

      const int32_t extent = c.horizontal ? options.width : options.height;
      for (const auto& [frame, picture] : pictures) {
        const double wiped = static_cast<double>(extent) * frame / steps;
        const auto e = static_cast<int32_t>(std::nearbyint(c.from_start ? wiped : extent - wiped));
        bool ok = true;
        for (int32_t y = 0; y < options.height && ok; ++y) {
          for (int32_t x = 0; x < options.width && ok; ++x) {
            const int32_t along = c.horizontal ? x : y;
            const bool uncovered = c.from_start ? along < e : along >= e;
            const Color32 want = uncovered       ? run.new_picture.row(y)[x]
                                 : c.horizontal ? run.new_picture.row(y)[e]
                                                : run.new_picture.row(e)[x];
            ok = picture->row(y)[x] == want;
          }
        }
        EXPECT_TRUE(ok) << "effect " << c.effect << ", steps " << steps << ", frame " << frame
                        << ", edge " << e;
      }
    }
  }
}

// --- Boxes -----------------------------------------------------------------

struct BoxCase {
  int32_t width, height, steps;
  std::vector<Rect> boxes;  // per frame, clipped to the picture
};

TEST(Boxes, BoxOutGrowsFromTheCentreKeepingTheAspectRatio) {
  const BoxCase cases[] = {
      {160, 120, 4, {{40, 30, 120, 90}, {0, 0, 160, 120}}},
      // The last box passes the edges and is cut to the picture.
      {100, 60, 3, {{17, 10, 83, 50}, {0, 0, 100, 60}}},
      // W div S = 0: one pixel a frame.
      {6, 4, 10, {{2, 1, 4, 3}, {1, 1, 5, 3}, {0, 0, 6, 4}}},
  };
  for (const BoxCase& c : cases) {
    EffectRunOptions options;
    options.effect = 69;
    options.width = c.width;
    options.height = c.height;
    options.steps = c.steps;
    const auto presents = EffectPresents(RunEffect(options));
    ASSERT_EQ(presents.size(), c.boxes.size()) << c.width << "x" << c.height;
    for (size_t i = 0; i < presents.size(); ++i) {
      EXPECT_EQ(presents[i].source, PresentSource::kNew);
      EXPECT_EQ(presents[i].frame, i + 1);
      EXPECT_EQ(presents[i].src, c.boxes[i]);
      EXPECT_EQ(presents[i].dst, c.boxes[i]);
    }
  }
}

// Each frame presents the whole work bitmap: the old picture inside a centred
// box that shrinks from half-width W div 2, the new picture around it.
TEST(Boxes, BoxInShrinksTheOldPictureToNothing) {
  const BoxCase cases[] = {
      {160, 120, 4, {{0, 0, 160, 120}, {40, 30, 120, 90}}},
      {101, 77, 4, {{0, 0, 100, 76}, {25, 19, 75, 57}}},
  };
  for (const BoxCase& c : cases) {
    EffectRunOptions options;
    options.effect = 70;
    options.width = c.width;
    options.height = c.height;
    options.steps = c.steps;
    options.record_pictures = true;
    const EffectRun run = RunEffect(options);
    const Rect whole{0, 0, c.width, c.height};
    const auto presents = EffectPresents(run);
    ASSERT_EQ(presents.size(), c.boxes.size());
    for (const PresentInfo& p : presents) {
      EXPECT_EQ(p.source, PresentSource::kWork);
      EXPECT_EQ(p.src, whole);
      EXPECT_EQ(p.dst, whole);
    }
    const auto pictures = FramePictures(run);
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      Bitmap32 want = run.new_picture;
      const Rect& b = c.boxes[i];
      want.CopyRect(run.old_picture, b, b.left, b.top);
      EXPECT_TRUE(*pictures.at(static_cast<uint32_t>(i + 1)) == want)
          << c.width << "x" << c.height << ", frame " << i + 1;
    }
  }
}

// The composer rewrites only the ring a shrinking box gives up; it must leave
// the same pixels as composing every frame from scratch, also for boxes that
// pass the edges, vanish or (not in the effect) grow again.
TEST(Boxes, BoxInComposerMatchesTheReference) {
  const Bitmap32 new_picture = NewTestPicture(37, 23);
  const Bitmap32 old_picture = OldTestPicture(37, 23);
  Bitmap32 fast(37, 23), reference(37, 23);
  fast.Fill(0xFF00FF00u);  // whatever the work bitmap held before
  BoxInComposer composer(fast, new_picture, old_picture);
  const Rect boxes[] = {{-2, -1, 40, 24}, {0, 0, 36, 22}, {3, 2, 33, 20}, {3, 9, 33, 13},
                        {10, 11, 26, 11}, {}, {5, 5, 30, 18}, {6, 5, 12, 18}, {-9, 30, 4, 40}};
  for (const Rect& box : boxes) {
    composer.Compose(box);
    ComposeBoxInReference(reference, new_picture, old_picture, box);
    EXPECT_TRUE(fast == reference) << box.left << "," << box.top << "," << box.right << ","
                                   << box.bottom;
  }
}

// --- Spiral sweeps ---------------------------------------------------------

// At S = 4 the block moves 120 pixels a frame, more than any leg: every move
// stops on the next bound and turns, so no turn is skipped.
TEST(SpiralSweeps, TurnAtEveryBoundEvenWhenFasterThanALeg) {
  struct Case {
    int32_t effect;
    std::vector<Rect> blocks;  // the first frames, clipped to the picture
  };
  const Case cases[] = {
      // From the block left of and above the centre: right, down, left, up, right.
      {101, {{60, 45, 80, 60}, {80, 45, 100, 60}, {80, 60, 100, 75}, {60, 60, 80, 75},
             {60, 30, 80, 45}, {100, 30, 120, 45}}},
      // From the top-left corner round the edge, one pixel outside it at the
      // far bounds, then the next lap a block further in.
      {102, {{0, 0, 20, 15}, {120, 0, 140, 15}, {141, 0, 160, 15}, {141, 106, 160, 120},
             {21, 106, 41, 120}, {0, 106, 19, 120}, {0, 14, 19, 29}}},
  };
  for (const Case& c : cases) {
    EffectRunOptions options;
    options.effect = c.effect;
    options.steps = 4;
    const auto presents = EffectPresents(RunEffect(options));
    ASSERT_GE(presents.size(), c.blocks.size());
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(presents[i].frame, i + 1) << "one block a frame";
      EXPECT_EQ(presents[i].source, PresentSource::kNew);
      EXPECT_EQ(presents[i].src, c.blocks[i]) << c.effect << ", frame " << i + 1;
      EXPECT_EQ(presents[i].dst, c.blocks[i]) << c.effect << ", frame " << i + 1;
    }
  }
}

// --- Every effect of the family ---------------------------------------------

constexpr int32_t kFamily[] = {65, 66, 67, 68, 69, 70, 101, 102};

// Tiny pictures and step counts far from the picture's size: every present
// stays inside the picture and the final frame completes it.
TEST(LineDropFamily, TinyPicturesAndExtremeStepCounts) {
  const PictureSize sizes[] = {{1, 1}, {1, 6}, {6, 1}, {3, 2}};
  for (int32_t effect : kFamily) {
    for (const PictureSize& size : sizes) {
      for (int32_t steps : {1, 2, 7, 1000}) {
        EffectRunOptions options;
        options.effect = effect;
        options.width = size.width;
        options.height = size.height;
        options.steps = steps;
        const EffectRun run = RunEffect(options);
        const Rect whole{0, 0, size.width, size.height};
        for (const auto& r : run.records) {
          ASSERT_TRUE(whole.Contains(r.info.src) && whole.Contains(r.info.dst))
              << "effect " << effect << ", " << size.width << "x" << size.height << ", steps "
              << steps << ", frame " << r.info.frame;
        }
        ASSERT_FALSE(run.records.empty());
        EXPECT_EQ(run.records.back().info.kind, PresentKind::kFinalFrame);
        EXPECT_TRUE(run.picture == run.new_picture) << effect;
      }
    }
  }
}

// A stop request ends each effect's own loop within the frame it came in.
TEST(LineDropFamily, StopRequestEndsTheLoop) {
  for (int32_t effect : kFamily) {
    EffectRunOptions options;
    options.effect = effect;
    options.steps = 32;
    options.before_present = [](const PresentInfo& info, TransitionEngine& engine) {
      if (info.kind == PresentKind::kEffect && info.frame == 2) engine.RequestStop();
    };
    const EffectRun run = RunEffect(options);
    uint32_t last_frame = 0;
    for (const PresentInfo& p : EffectPresents(run)) last_frame = std::max(last_frame, p.frame);
    EXPECT_EQ(last_frame, 2u) << effect;
    EXPECT_EQ(run.records.back().info.kind, PresentKind::kFinalFrame) << effect;
    EXPECT_TRUE(run.picture == run.new_picture) << effect;
  }
}

}  // namespace
}  // namespace lf::test
