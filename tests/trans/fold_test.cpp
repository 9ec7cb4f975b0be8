#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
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

// Windows per effect, 23 to 64 in order.
TEST(Folds, WindowCounts) {
  constexpr size_t kWindows[kFoldVariants] = {
      1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4, 10, 10, 10, 10, 2, 2, 20, 20,  // 23-42
      2, 2, 2, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,                // 43-56
      4, 4, 4, 4, 10, 10, 4, 4,                                          // 57-64
  };
  for (int32_t variant = 1; variant <= kFoldVariants; ++variant) {
    EXPECT_EQ(FoldWindows(variant, 160, 120, 32).size(), kWindows[variant - 1])
        << "effect " << variant + 22;
  }
  EXPECT_TRUE(FoldWindows(0, 160, 120, 32).empty());
  EXPECT_TRUE(FoldWindows(kFoldVariants + 1, 160, 120, 32).empty());
}

struct Span {
  int32_t begin, end;
  friend bool operator==(const Span&, const Span&) = default;
};

void PrintTo(const Span& s, std::ostream* os) { *os << "[" << s.begin << ", " << s.end << ")"; }

// The runs of columns of `shown` that hold the new picture; every other
// column must still hold the old one.
std::vector<Span> NewColumns(const EffectRun& run, const Bitmap32& shown) {
  std::vector<Span> spans;
  for (int32_t x = 0; x < shown.width(); ++x) {
    bool all_new = true, all_old = true;
    for (int32_t y = 0; y < shown.height(); ++y) {
      all_new &= shown.row(y)[x] == run.new_picture.row(y)[x];
      all_old &= shown.row(y)[x] == run.old_picture.row(y)[x];
    }
    EXPECT_TRUE(all_new || all_old) << "column " << x << " is mixed";
    if (!all_new) continue;
    if (!spans.empty() && spans.back().end == x) {
      ++spans.back().end;
    } else {
      spans.push_back(Span{x, x + 1});
    }
  }
  return spans;
}

// What the target shows after the last present of `frame`.
const Bitmap32& AfterFrame(const EffectRun& run, uint32_t frame) {
  const Bitmap32* shown = nullptr;
  for (const auto& r : run.records) {
    if (r.info.kind == PresentKind::kEffect && r.info.frame == frame) shown = &*r.picture;
  }
  EXPECT_NE(shown, nullptr) << "no frame " << frame;
  return shown ? *shown : run.old_picture;
}

std::vector<PresentRecord> FramePresents(const EffectRun& run, uint32_t frame) {
  std::vector<PresentRecord> out;
  for (const auto& r : run.records) {
    if (r.info.kind == PresentKind::kEffect && r.info.frame == frame) out.push_back(r);
  }
  return out;
}

// The windows copy the new picture in place and what they copied stays: a
// wipe grows by a step per frame, and the half-step strips of the line wipes
// leave gaps that the window from the other side (or the second pass) fills.
TEST(Folds, WindowsUncoverTheNewPictureInPlace) {
  struct Case {
    int32_t effect;
    int32_t steps;
    uint32_t frame;
    std::vector<Span> new_columns;
  };
  // 160 x 120 in 4 steps: whole steps of 40 columns, half steps of 20.
  const Case cases[] = {
      {23, 4, 1, {{0, 40}}},
      {23, 4, 3, {{0, 120}}},
      {31, 4, 2, {{0, 40}, {120, 160}}},  // from both sides, half a step each
      {32, 4, 2, {{40, 120}}},            // from the middle outwards
      {43, 4, 1, {{0, 20}, {140, 160}}},
      {43, 4, 2, {{0, 20}, {40, 60}, {100, 120}, {140, 160}}},
      {45, 4, 4, {{0, 20}, {40, 60}, {80, 100}, {120, 140}}},  // first pass done
      {45, 4, 5, {{0, 20}, {40, 60}, {80, 100}, {120, 160}}},  // back from the right
      {45, 4, 8, {{0, 160}}},
      // 16 steps make N = 4 for the downloads: quarter-cell strips of 10
      // columns, each pass a strip further on.
      {63, 16, 1, {{0, 10}}},
      {63, 16, 4, {{0, 10}, {40, 50}, {80, 90}, {120, 130}}},
      {63, 16, 5, {{0, 20}, {40, 50}, {80, 90}, {120, 130}}},
      {63, 16, 8, {{0, 20}, {40, 60}, {80, 100}, {120, 140}}},
      {63, 16, 16, {{0, 160}}},
  };
  for (const Case& c : cases) {
    EffectRunOptions options;
    options.effect = c.effect;
    options.steps = c.steps;
    options.record_pictures = true;
    const EffectRun run = RunEffect(options);
    EXPECT_EQ(NewColumns(run, AfterFrame(run, c.frame)), c.new_columns)
        << "effect " << c.effect << ", frame " << c.frame;
  }
}

// On a picture lower than twice the step count the horizontal lines make
// H div 2 steps of H / N = 2 rows; lines one row high from the top and the
// bottom interleave and complete the picture between them.
TEST(Folds, HorizontalLinesOnALowPicture) {
  EffectRunOptions options;
  options.effect = 44;
  options.steps = 200;
  options.skip_final_frame = true;
  const EffectRun run = RunEffect(options);  // 160 x 120: N = 60
  ASSERT_EQ(CountEffectFrames(run.records), 60);
  for (int32_t f = 1; f <= 60; ++f) {
    const auto presents = FramePresents(run, static_cast<uint32_t>(f));
    ASSERT_EQ(presents.size(), 2u);
    EXPECT_EQ(presents[0].info.dst, (Rect{0, 2 * (f - 1), 160, 2 * f - 1})) << f;
    EXPECT_EQ(presents[1].info.dst, (Rect{0, 121 - 2 * f, 160, 122 - 2 * f})) << f;
  }
  EXPECT_TRUE(run.picture == run.new_picture);
}

// The second passes of the "& Back" effects start a whole picture away: they
// copy nothing while the first pass runs and enter on the frame after it.
TEST(Folds, SecondPassesWaitForTheFirst) {
  struct Case {
    int32_t effect;
    bool (*second_pass)(size_t window);
    int32_t (*first_pass)(int32_t s);  // frames of the first pass on 160 x 120
  };
  const auto second = [](size_t i) { return i == 1; };
  const auto even_lines = [](size_t i) { return i % 2 == 1; };
  const auto cross = [](size_t i) { return i >= 2; };
  const auto steps = [](int32_t s) { return s; };
  const auto n_wide = [](int32_t s) { return std::min(s, 80); };
  const auto n_high = [](int32_t s) { return std::min(s, 60); };
  const Case cases[] = {
      {45, second, n_wide},     {46, second, n_high},     {49, even_lines, steps},
      {50, even_lines, steps},  {54, even_lines, steps},  {55, even_lines, steps},
      {57, cross, n_high},      {58, cross, n_high},      {59, cross, n_high},
      {60, cross, n_high},
  };
  for (const Case& c : cases) {
    for (int32_t s : {4, 32, 200}) {
      EffectRunOptions options;
      options.effect = c.effect;
      options.steps = s;
      const EffectRun run = RunEffect(options);
      const uint32_t first = static_cast<uint32_t>(c.first_pass(s));
      for (uint32_t f = 1; f <= first + 1; ++f) {
        const auto presents = FramePresents(run, f);
        bool copied = false;
        for (size_t i = 0; i < presents.size(); ++i) {
          if (c.second_pass(i)) copied |= !presents[i].info.dst.empty();
        }
        EXPECT_EQ(copied, f == first + 1)
            << "effect " << c.effect << ", steps " << s << ", frame " << f;
      }
    }
  }
}

// Each band of the staggered unfolds starts a further half picture (36, 38)
// or quarter picture (41, 42) away and runs as many steps longer: with a step
// count that is a multiple of 4 every band ends in place and the picture is
// complete without the final frame. Otherwise later bands end short and the
// final frame completes the picture.
TEST(Folds, StaggeredBandsEndInPlace) {
  for (int32_t effect : {36, 38, 41, 42}) {
    for (int32_t s : {4, 32, 200}) {
      for (const PictureSize size : {PictureSize{160, 120}, PictureSize{101, 77}}) {
        EffectRunOptions options;
        options.effect = effect;
        options.steps = s;
        options.width = size.width;
        options.height = size.height;
        options.skip_final_frame = true;
        const EffectRun run = RunEffect(options);
        EXPECT_TRUE(run.picture == run.new_picture)
            << "effect " << effect << ", steps " << s << ", " << size.width << "x" << size.height;
      }
    }
  }
  for (const auto& [effect, s] : {std::pair{36, 31}, {38, 31}, {41, 30}, {42, 30}}) {
    EffectRunOptions options;
    options.effect = effect;
    options.steps = s;
    options.skip_final_frame = true;
    const EffectRun run = RunEffect(options);
    EXPECT_FALSE(run.picture == run.new_picture) << "effect " << effect << ", steps " << s;
  }
}

// Tiny pictures and step counts: every effect still animates, stays inside
// the picture and ends with the new picture, also where a line wipe's own
// step count would come out as 0.
TEST(Folds, TinyPicturesAndStepCounts) {
  for (int32_t effect = 23; effect <= 64; ++effect) {
    for (const PictureSize size :
         {PictureSize{1, 1}, PictureSize{1, 6}, PictureSize{7, 2}, PictureSize{3, 3}}) {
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
        EXPECT_GT(CountEffectFrames(run.records), 0) << where;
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

// A stop request ends the effect within one frame; the complete new picture
// still follows unless SkipFinalFrame is set.
TEST(Folds, StopEndsTheEffectWithinOneFrame) {
  for (int32_t effect = 23; effect <= 64; ++effect) {
    for (bool skip : {false, true}) {
      EffectRunOptions options;
      options.effect = effect;
      options.steps = 32;
      options.delay = 9;
      options.skip_final_frame = skip;
      options.handover = HeadlessGuiThread::Handover::kQueued;
      options.before_present = [](const PresentInfo& info, TransitionEngine& engine) {
        if (info.frame == 3) engine.RequestStop();
      };
      const EffectRun run = RunEffect(options);
      uint32_t last_frame = 0;
      for (const auto& r : run.records) {
        if (r.info.kind == PresentKind::kEffect) last_frame = std::max(last_frame, r.info.frame);
      }
      EXPECT_GE(last_frame, 3u) << effect;
      EXPECT_LE(last_frame, 4u) << effect;
      ASSERT_FALSE(run.records.empty());
      EXPECT_EQ(run.records.back().info.kind == PresentKind::kFinalFrame, !skip) << effect;
      EXPECT_EQ(run.picture == run.new_picture, !skip) << effect;
    }
  }
}

}  // namespace
}  // namespace lf::test
