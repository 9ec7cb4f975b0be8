// The studio's frame counts are the engine's: every effect counted as
// `lumaframer render --effect` plays it, at sizes and step counts where
// effects show more frames than steps, and the mean over a choice.

#include "studio/effect_frames.h"

#include <gtest/gtest.h>

#include "author/render.h"
#include "gfx/bitmap32.h"
#include "trans/catalogue.h"

namespace lf::studio {
namespace {

int64_t RenderedFrames(int32_t effect, int32_t width, int32_t height, int32_t steps) {
  Bitmap32 old_picture(width, height), new_picture(width, height);
  old_picture.Fill(0xFF203040u);
  new_picture.Fill(0xFFE0C0A0u);
  return author::PlayEffectOffscreen(old_picture, new_picture, effect, steps, [](int64_t, const Bitmap32&) {})
      .effect_frames;
}

TEST(StudioEffectFrames, EveryEffectCountsAsTheEnginePlaysIt) {
  struct Screen {
    int32_t width, height, steps;
  };
  // Small screens keep the run short; 30 steps is not a multiple of 4, and
  // odd sides catch rounding.
  const Screen screens[] = {{160, 90, 32}, {101, 77, 30}};
  bool more_than_steps = false;
  for (const Screen& s : screens) {
    for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
      const int64_t counted = CountEffectFrames(effect, s.width, s.height, s.steps);
      ASSERT_EQ(counted, RenderedFrames(effect, s.width, s.height, s.steps))
          << "effect " << effect << " at " << s.width << "x" << s.height << ", " << s.steps << " steps";
      more_than_steps = more_than_steps || counted >= 2 * s.steps;
    }
  }
  EXPECT_TRUE(more_than_steps) << "no effect shows twice as many frames as steps: the fixture shows nothing";
}

TEST(StudioEffectFrames, TheMeanOfAChoiceAndOfNone) {
  const int64_t a = RenderedFrames(14, 160, 90, 32), b = RenderedFrames(1, 160, 90, 32);
  EXPECT_DOUBLE_EQ(MeanEffectFrames({14, 1}, 160, 90, 32), static_cast<double>(a + b) / 2);
  // Asked again, from what was kept; a repeat weighs as the show picks it.
  EXPECT_DOUBLE_EQ(MeanEffectFrames({14, 14, 1}, 160, 90, 32), static_cast<double>(2 * a + b) / 3);
  EXPECT_EQ(MeanEffectFrames({}, 160, 90, 32), 0);
}

}  // namespace
}  // namespace lf::studio
