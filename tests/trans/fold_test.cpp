#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "trans/effect_frames.h"
#include "trans/effect_run.h"
#include "trans/fold_windows.h"

namespace lf::test {
namespace {

int64_t Steps(int32_t s, int32_t, int32_t) { return s; }
int64_t StepsPlusOne(int32_t s, int32_t, int32_t) { return int64_t{s} + 1; }
int64_t StepsPlusTwo(int32_t s, int32_t, int32_t) { return int64_t{s} + 2; }
int64_t TwiceSteps(int32_t s, int32_t, int32_t) { return 2 * int64_t{s}; }
int64_t TwiceStepsPlusOne(int32_t s, int32_t, int32_t) { return 2 * int64_t{s} + 1; }
// The tenth band of 36 and 38 runs 9 half-counts longer.
int64_t HalfStaggered(int32_t s, int32_t, int32_t) { return int64_t{9} * (s / 2) + s; }
// The tenth band of 41 and 42 runs round(1.35 S) steps (70.5 rounds to even).
int64_t Stretched(int32_t s, int32_t, int32_t) {
  switch (s) {
    case 4: return 9;
    case 30: return 70;
    case 32: return 75;
    case 200: return 470;
    default: ADD_FAILURE() << "no count worked out for " << s; return 0;
  }
}
int64_t NWide(int32_t s, int32_t w, int32_t) { return std::min(s, w / 2); }
int64_t NHigh(int32_t s, int32_t, int32_t h) { return std::min(s, h / 2); }
int64_t TwiceNWide(int32_t s, int32_t w, int32_t h) { return 2 * NWide(s, w, h); }
int64_t TwiceNHigh(int32_t s, int32_t w, int32_t h) { return 2 * NHigh(s, w, h); }
// Ten bands one after another; the last enters from below and makes one step more.
int64_t Sweep(int32_t s, int32_t, int32_t) { return 10 * int64_t{std::max(4, s / 3)} + 1; }
int64_t Download(int32_t s, int32_t, int32_t h) { return 4 * int64_t{std::min(s / 4, h / 4)}; }

const EffectFramesCase kFoldFrames[] = {
    {23, Steps},          {24, StepsPlusOne},      {25, Steps},
    {26, StepsPlusOne},   {27, Steps},             {28, StepsPlusOne},
    {29, StepsPlusOne},   {30, StepsPlusOne},      {31, StepsPlusOne},
    {32, StepsPlusOne},   {33, StepsPlusTwo},      {34, StepsPlusOne},
    {35, StepsPlusOne},   {36, HalfStaggered},     {37, StepsPlusOne},
    {38, HalfStaggered},  {39, StepsPlusOne},      {40, StepsPlusOne},
    {41, Stretched},      {42, Stretched},         {43, NWide},
    {44, NHigh},          {45, TwiceNWide},        {46, TwiceNHigh},
    {47, TwiceSteps},     {48, TwiceStepsPlusOne}, {49, TwiceStepsPlusOne},
    {50, TwiceSteps},     {51, StepsPlusOne},      {52, TwiceSteps},
    {53, TwiceStepsPlusOne}, {54, TwiceStepsPlusOne}, {55, TwiceSteps},
    {56, StepsPlusOne},   {57, TwiceNHigh},        {58, TwiceNHigh},
    {59, TwiceNHigh},     {60, TwiceNHigh},        {61, Sweep},
    {62, Sweep},          {63, Download},          {64, Download},
};

INSTANTIATE_TEST_SUITE_P(Folds, EffectFrames,
                         testing::Combine(testing::ValuesIn(kFoldFrames), kEffectFrameSteps,
                                          kEffectFrameSizes),
                         EffectFramesName);

}  // namespace
}  // namespace lf::test
