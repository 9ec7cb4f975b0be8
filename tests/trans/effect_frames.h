#pragma once
// The table-driven effect test: every effect, over several step counts and
// picture sizes, shows the number of frames its family states, presents only
// rectangles inside the picture and ends with the complete new picture (or,
// with SkipFinalFrame, with nothing after the effect).
//
// Each family adds its rows in its own test file:
//   INSTANTIATE_TEST_SUITE_P(Slides, EffectFrames,
//       testing::Combine(testing::ValuesIn(kSlideFrames), kEffectFrameSteps, kEffectFrameSizes));

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace lf::test {

struct EffectFramesCase {
  int32_t effect;
  // Frames shown for step count s on a w x h picture.
  int64_t (*frames)(int32_t s, int32_t w, int32_t h);
};

struct PictureSize {
  int32_t width;
  int32_t height;
};

// Step counts: the callers' smallest, the preview's, a slideshow's, and one
// that is not a multiple of 4. Sizes: even, and odd in both directions.
inline const auto kEffectFrameSteps = testing::Values(4, 32, 200, 30);
inline const auto kEffectFrameSizes = testing::Values(PictureSize{160, 120}, PictureSize{101, 77});

class EffectFrames
    : public testing::TestWithParam<std::tuple<EffectFramesCase, int32_t, PictureSize>> {};

std::string EffectFramesName(
    const testing::TestParamInfo<std::tuple<EffectFramesCase, int32_t, PictureSize>>& info);

}  // namespace lf::test
