/*
 * Checks every registered effect row by playing it headless twice, once as is and once with
 * SkipFinalFrame set. The first run must show the frame count the row's function gives, keep every
 * source and destination rectangle inside the picture, number its effect frames from 1 without
 * gaps or going back, and end with a final frame that copies the whole new picture onto the whole
 * target. The second run must equal the first, present for present, minus that final frame.
 * EffectFramesName gives each parameter combination a readable test name.
 */
#include "trans/effect_frames.h"

#include <algorithm>
#include <string>
#include <vector>

#include "trans/effect_run.h"

namespace lf::test {

std::string EffectFramesName(
    const testing::TestParamInfo<std::tuple<EffectFramesCase, int32_t, PictureSize>>& info) {
  // Effect 23 with 30 steps on a 101 x 77 picture is named "effect23_steps30_101x77", using only
  // characters that gtest accepts in test names.
  const auto& [c, steps, size] = info.param;
  return "effect" + std::to_string(c.effect) + "_steps" + std::to_string(steps) + "_" +
         std::to_string(size.width) + "x" + std::to_string(size.height);
}

namespace {

// Compares only the present descriptions; any recorded pictures are left out of the comparison.
bool SameInfo(const PresentInfo& a, const PresentInfo& b) {
  return a.source == b.source && a.kind == b.kind && a.src == b.src && a.dst == b.dst &&
         a.frame == b.frame;
}

}  // namespace

TEST_P(EffectFrames, FramesRectanglesAndFinalFrame) {
  const auto& [c, steps, size] = GetParam();
  EffectRunOptions options;
  options.effect = c.effect;
  options.steps = steps;
  options.width = size.width;
  options.height = size.height;
  const EffectRun run = RunEffect(options);
  const Rect whole{0, 0, size.width, size.height};

  EXPECT_EQ(CountEffectFrames(run.records), c.frames(steps, size.width, size.height));
  ASSERT_FALSE(run.records.empty());
  uint32_t last_frame = 0;
  for (const auto& r : run.records) {
    ASSERT_TRUE(whole.Contains(r.info.src)) << "frame " << r.info.frame;
    ASSERT_TRUE(whole.Contains(r.info.dst)) << "frame " << r.info.frame;
    if (r.info.kind == PresentKind::kEffect) {
      // Frames are numbered from 1 without gaps and never go back.
      ASSERT_GE(r.info.frame, std::max(last_frame, 1u));
      ASSERT_LE(r.info.frame, last_frame + 1);
      last_frame = r.info.frame;
    }
  }
  const PresentInfo& last = run.records.back().info;
  EXPECT_EQ(last.kind, PresentKind::kFinalFrame);
  EXPECT_EQ(last.source, PresentSource::kNew);
  EXPECT_EQ(last.src, whole);
  EXPECT_EQ(last.dst, whole);
  // The target's picture, not just the last present's rectangles, must equal the new picture.
  EXPECT_TRUE(run.picture == run.new_picture);

  options.skip_final_frame = true;
  const EffectRun skipped = RunEffect(options);
  // Skipping the final frame must remove exactly one present, the last one, and leave every
  // earlier present unchanged and in the same order.
  ASSERT_EQ(skipped.records.size() + 1, run.records.size());
  for (size_t i = 0; i < skipped.records.size(); ++i) {
    ASSERT_TRUE(SameInfo(skipped.records[i].info, run.records[i].info)) << "present " << i;
  }
}

}  // namespace lf::test
