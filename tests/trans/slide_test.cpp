#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trans/effect_frames.h"
#include "trans/effect_run.h"

namespace lf::test {
namespace {

int64_t Steps(int32_t s, int32_t, int32_t) { return s; }
int64_t StepsPlusOne(int32_t s, int32_t, int32_t) { return int64_t{s} + 1; }
// The tenth piece of a staggered effect runs 9 quarter-counts longer.
int64_t Staggered(int32_t s, int32_t, int32_t) { return int64_t{9} * (s / 4) + s; }

const EffectFramesCase kSlideFrames[] = {
    {1, Steps},      {2, Steps},      {3, Steps},      {4, Steps},      {5, Steps},
    {6, Steps},      {7, Steps},      {8, Steps},      {9, Steps},      {10, StepsPlusOne},
    {11, Steps},     {12, Steps},     {13, Steps},     {14, Staggered}, {15, Steps},
    {16, Staggered}, {17, Steps},     {18, Steps},     {19, Staggered}, {20, Staggered},
    {21, Steps},     {22, Steps},
};

INSTANTIATE_TEST_SUITE_P(Slides, EffectFrames,
                         testing::Combine(testing::ValuesIn(kSlideFrames), kEffectFrameSteps,
                                          kEffectFrameSizes),
                         EffectFramesName);

// On a picture whose sizes divide evenly, every piece of every slide except
// "Door Open" (whose old halves never leave completely) ends exactly in place,
// the staggered ones too when the step count is a multiple of 4: the picture
// is complete without the final frame.
TEST(Slides, PiecesEndInPlace) {
  for (int32_t effect = 1; effect <= 22; ++effect) {
    if (effect == 10) continue;
    for (int32_t steps : {4, 32, 200}) {
      EffectRunOptions options;
      options.effect = effect;
      options.steps = steps;
      options.skip_final_frame = true;
      const EffectRun run = RunEffect(options);
      EXPECT_TRUE(run.picture == run.new_picture) << "effect " << effect << ", steps " << steps;
    }
  }
}

// With a step count that is not a multiple of 4 the later pieces of the
// staggered effects end short of their places; the final frame completes
// the picture.
TEST(Slides, StaggeredPiecesEndShortOtherwise) {
  for (int32_t effect : {14, 16, 19, 20}) {
    EffectRunOptions options;
    options.effect = effect;
    options.steps = 30;
    options.skip_final_frame = true;
    const EffectRun run = RunEffect(options);
    EXPECT_FALSE(run.picture == run.new_picture) << effect;
  }
}

std::vector<PresentRecord> FramePresents(const EffectRun& run, uint32_t frame) {
  std::vector<PresentRecord> out;
  for (const auto& r : run.records) {
    if (r.info.kind == PresentKind::kEffect && r.info.frame == frame) out.push_back(r);
  }
  return out;
}

TEST(Slides, DoorOpenUncoversFromOverlappingCentreWindows) {
  EffectRunOptions options;
  options.effect = 10;
  options.steps = 4;  // W / (2S) = 20 pixels per step on 160 x 120
  const EffectRun run = RunEffect(options);

  const auto first = FramePresents(run, 1);
  ASSERT_EQ(first.size(), 4u);
  // Both halves of the old picture start in place...
  EXPECT_EQ(first[0].info.source, PresentSource::kOld);
  EXPECT_EQ(first[0].info.dst, (Rect{0, 0, 80, 120}));
  EXPECT_EQ(first[0].info.src, (Rect{0, 0, 80, 120}));
  EXPECT_EQ(first[1].info.source, PresentSource::kOld);
  EXPECT_EQ(first[1].info.dst, (Rect{80, 0, 160, 120}));
  // ...and two windows of the new picture open from one pixel either side
  // of the centre, overlapping at first.
  EXPECT_EQ(first[2].info.source, PresentSource::kNew);
  EXPECT_EQ(first[2].info.dst, (Rect{79, 0, 99, 120}));
  EXPECT_EQ(first[3].info.source, PresentSource::kNew);
  EXPECT_EQ(first[3].info.dst, (Rect{61, 0, 81, 120}));

  // The halves move apart by a step per frame.
  const auto second = FramePresents(run, 2);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0].info.dst, (Rect{0, 0, 60, 120}));
  EXPECT_EQ(second[0].info.src, (Rect{20, 0, 80, 120}));
  EXPECT_EQ(second[1].info.dst, (Rect{100, 0, 160, 120}));
  EXPECT_EQ(second[1].info.src, (Rect{80, 0, 140, 120}));

  // The left-moving window makes one step more: frame S + 1 = 5 ends at the
  // left edge while the other pieces repeat their last place.
  const auto last = FramePresents(run, 5);
  ASSERT_EQ(last.size(), 4u);
  EXPECT_EQ(last[3].info.dst, (Rect{0, 0, 1, 120}));
  EXPECT_EQ(last[2].info.dst, (Rect{139, 0, 159, 120}));
}

TEST(Slides, SlideEntersFromItsSideAndEndsInPlace) {
  EffectRunOptions options;
  options.effect = 5;  // "Slide From Left"
  options.steps = 4;
  const EffectRun run = RunEffect(options);
  // The piece grows from the left edge, the right end of the picture first.
  for (uint32_t frame = 1; frame <= 4; ++frame) {
    const auto presents = FramePresents(run, frame);
    ASSERT_EQ(presents.size(), 1u);
    const int32_t shown = 40 * static_cast<int32_t>(frame);
    EXPECT_EQ(presents[0].info.dst, (Rect{0, 0, shown, 120})) << frame;
    EXPECT_EQ(presents[0].info.src, (Rect{160 - shown, 0, 160, 120})) << frame;
  }
}

// Tiny pictures and step counts: every piece stays inside the picture (the
// lowest bands of "Sliding Columns From Up & Bottom" start a row above their
// cell, which on a picture a few rows high would be above the picture), and
// the final frame completes it.
TEST(Slides, TinyPicturesAndStepCounts) {
  for (int32_t effect = 1; effect <= 22; ++effect) {
    for (const PictureSize size :
         {PictureSize{1, 1}, PictureSize{1, 6}, PictureSize{7, 2}, PictureSize{3, 5}}) {
      for (int32_t s : {1, 2, 3}) {
        EffectRunOptions options;
        options.effect = effect;
        options.steps = s;
        options.width = size.width;
        options.height = size.height;
        const EffectRun run = RunEffect(options);
        const Rect whole{0, 0, size.width, size.height};
        const std::string where = "effect " + std::to_string(effect) + ", steps " +
                                  std::to_string(s) + ", " + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
        for (const auto& r : run.records) {
          ASSERT_TRUE(whole.Contains(r.info.src) && whole.Contains(r.info.dst)) << where;
        }
        ASSERT_FALSE(run.records.empty()) << where;
        EXPECT_EQ(run.records.back().info.kind, PresentKind::kFinalFrame) << where;
        EXPECT_TRUE(run.picture == run.new_picture) << where;
      }
    }
  }
}

}  // namespace
}  // namespace lf::test
