#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "gfx/draw.h"
#include "present/frame_recipe.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "trans/effect_frames.h"
#include "trans/effect_run.h"
#include "trans/engine.h"
#include "trans/zoom_fade.h"

namespace lf::test {
namespace {

constexpr int32_t kCrossfade = 115;
constexpr int32_t kFadeToBlack = 116;

int64_t Steps(int32_t s, int32_t, int32_t) { return s; }
// Weights 765 div S (at least 1), twice that, ... below 255.
int64_t FadeFrames(int32_t s, int32_t, int32_t) { return 254 / std::max(765 / s, 1); }

const EffectFramesCase kZoomFadeFrames[] = {
    {103, Steps}, {104, Steps}, {105, Steps},          {106, Steps},
    {107, Steps}, {108, Steps}, {109, Steps},          {110, Steps},
    {111, Steps}, {112, Steps}, {113, Steps},          {114, Steps},
    {kCrossfade, FadeFrames},   {kFadeToBlack, FadeFrames},
};

INSTANTIATE_TEST_SUITE_P(ZoomsAndFades, EffectFrames,
                         testing::Combine(testing::ValuesIn(kZoomFadeFrames), kEffectFrameSteps,
                                          kEffectFrameSizes),
                         EffectFramesName);

// One step; the step count from which the fades' increment is 1; tiny and
// odd pictures.
INSTANTIATE_TEST_SUITE_P(ZoomsAndFadesExtremes, EffectFrames,
                         testing::Combine(testing::ValuesIn(kZoomFadeFrames),
                                          testing::Values(1, 766),
                                          testing::Values(PictureSize{1, 1}, PictureSize{37, 23})),
                         EffectFramesName);

std::vector<PresentRecord> FramePresents(const std::vector<PresentRecord>& records,
                                         uint32_t frame) {
  std::vector<PresentRecord> out;
  for (const auto& r : records) {
    if (r.info.kind == PresentKind::kEffect && r.info.frame == frame) out.push_back(r);
  }
  return out;
}

Bitmap32 Crop(const Bitmap32& picture, Rect r) {
  Bitmap32 out(r.width(), r.height());
  out.CopyRect(picture, r, 0, 0);
  return out;
}

// ---- Zooms ----------------------------------------------------------------

struct ZoomPlace {
  Rect src;        // the part of the new picture the zoom shows
  Rect first_dst;  // where it shows it in the first frame
};

struct ZoomCase {
  int32_t effect;
  std::vector<ZoomPlace> zooms;
};

// 160 x 120 in 4 steps: 40 and 30 pixels per step for a whole side.
const ZoomCase kZoomCases[] = {
    {103, {{{0, 0, 160, 120}, {60, 45, 100, 75}}}},
    {104, {{{0, 0, 160, 120}, {0, 0, 40, 30}}}},
    {105, {{{0, 0, 160, 120}, {120, 0, 160, 30}}}},
    {106, {{{0, 0, 160, 120}, {0, 90, 40, 120}}}},
    {107, {{{0, 0, 160, 120}, {120, 90, 160, 120}}}},
    {108, {{{0, 0, 160, 120}, {0, 0, 40, 120}}}},
    {109, {{{0, 0, 160, 120}, {0, 0, 160, 30}}}},
    {110, {{{0, 0, 160, 120}, {120, 0, 160, 120}}}},
    {111, {{{0, 0, 160, 120}, {0, 90, 160, 120}}}},
    {112, {{{0, 0, 80, 120}, {0, 0, 20, 120}}, {{80, 0, 160, 120}, {140, 0, 160, 120}}}},
    {113, {{{0, 0, 160, 60}, {0, 0, 160, 15}}, {{0, 60, 160, 120}, {0, 105, 160, 120}}}},
    // Quarters grow by 10 x 7.5 pixels a step from their centres; the
    // half-pixel edges round to even.
    {114,
     {{{0, 0, 80, 60}, {30, 22, 50, 38}},
      {{80, 0, 160, 60}, {110, 22, 130, 38}},
      {{0, 60, 80, 120}, {30, 82, 50, 98}},
      {{80, 60, 160, 120}, {110, 82, 130, 98}}}},
};

TEST(Zooms, FirstFrameShowsTheWholeSourceInAOneStepRectangle) {
  for (const ZoomCase& c : kZoomCases) {
    EffectRunOptions options;
    options.effect = c.effect;
    options.record_pictures = true;
    const EffectRun run = RunEffect(options);
    const auto first = FramePresents(run.records, 1);
    ASSERT_EQ(first.size(), c.zooms.size()) << c.effect;
    const Bitmap32& after = *first.back().picture;
    for (size_t i = 0; i < c.zooms.size(); ++i) {
      const ZoomPlace& z = c.zooms[i];
      EXPECT_EQ(first[i].info.source, PresentSource::kWork) << c.effect;
      EXPECT_EQ(first[i].info.dst, z.first_dst) << c.effect << " zoom " << i;
      EXPECT_EQ(first[i].info.src, z.first_dst) << c.effect << " zoom " << i;
      Bitmap32 scaled(z.first_dst.width(), z.first_dst.height());
      StretchNearest(scaled, scaled.bounds(), run.new_picture, z.src);
      EXPECT_TRUE(Crop(after, z.first_dst) == scaled) << c.effect << " zoom " << i;
    }
  }
}

// Without the final frame the last frame alone completes the picture, for
// step counts that do not divide the sides too.
TEST(Zooms, LastFrameHasEveryZoomInItsFullPlace) {
  for (const ZoomCase& c : kZoomCases) {
    for (int32_t steps : {1, 4, 30, 200}) {
      EffectRunOptions options;
      options.effect = c.effect;
      options.steps = steps;
      options.skip_final_frame = true;
      const EffectRun run = RunEffect(options);
      const auto last = FramePresents(run.records, static_cast<uint32_t>(steps));
      ASSERT_EQ(last.size(), c.zooms.size()) << c.effect << ", steps " << steps;
      for (size_t i = 0; i < c.zooms.size(); ++i) {
        EXPECT_EQ(last[i].info.dst, c.zooms[i].src) << c.effect << ", steps " << steps;
      }
      EXPECT_TRUE(run.picture == run.new_picture) << c.effect << ", steps " << steps;
    }
  }
}

TEST(Zooms, StepMovesEachEdgeAndRoundsHalvesToEven) {
  const Bitmap32 picture(8, 8);
  TZoom zoom;
  zoom.Init(0, 1, 0, 0, 5, 0, 0.5, 0.5, 0.5, 0, 0, 8, 8, picture);
  // The top edge moves with the bottom one: the height stays 0.
  const int32_t rights[] = {0, 1, 2, 2, 2};  // 0.5, 1, 1.5, 2, 2.5
  const int32_t tops[] = {2, 2, 2, 3, 4};    // 1.5, 2, 2.5, 3, 3.5
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(zoom.Step(), i < 4) << i;
    EXPECT_EQ(zoom.dst_rect, (Rect{0, tops[i], rights[i], tops[i]})) << i;
    EXPECT_EQ(zoom.step_src_rect, (Rect{0, 0, 8, 8}));
  }
  // Spent: nothing moves any more.
  EXPECT_FALSE(zoom.Step());
  EXPECT_EQ(zoom.dst_rect, (Rect{0, 4, 2, 4}));
}

// ---- Fades ----------------------------------------------------------------

// A fade frame of weight v as the two drawing steps make it: a copy or a
// black fill, then one picture blended with its master alpha.
Bitmap32 ReferenceFade(int32_t effect, int32_t v, Bitmap32 old_picture, Bitmap32 new_picture) {
  Bitmap32 work(new_picture.width(), new_picture.height());
  const auto blend = [](int32_t master) {
    return DrawOptions{DrawMode::kBlend, static_cast<uint8_t>(master), Filter::kNearest};
  };
  new_picture.SetAlphaOpaque();
  if (effect == kCrossfade) {
    DrawBitmap(work, old_picture);
    DrawBitmap(work, new_picture, blend(v));
  } else {
    old_picture.SetAlphaOpaque();
    work.Fill(kBlack32);
    if (v > 126) {
      DrawBitmap(work, new_picture, blend(std::min(255, 2 * v - 254)));
    } else {
      DrawBitmap(work, old_picture, blend(255 - 2 * v));
    }
  }
  return work;
}

// Plays a fade between the two given pictures, recording every frame.
std::vector<PresentRecord> RunFade(int32_t effect, int32_t steps, const Bitmap32& old_picture,
                                   const Bitmap32& new_picture) {
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock(1000);
  Random random(1);
  HeadlessTarget target(new_picture.width(), new_picture.height(),
                        HeadlessTarget::Recording::kPresentsAndPictures);
  target.picture() = old_picture;
  bool done = false;
  {
    TransitionEngine engine(gui, clock, random);
    engine.StartTransition(target, new_picture, effect, 0, steps, true,
                           [&](const TTransThread&) { done = true; });
    gui.PumpUntil([&] { return done; });
  }
  return target.records();
}

// Screen captures and composed pictures may carry any alpha byte; the fades
// weigh by master alpha alone.
Bitmap32 WithAlpha(Bitmap32 b, uint32_t alpha) {
  for (int32_t y = 0; y < b.height(); ++y) {
    for (int32_t x = 0; x < b.width(); ++x) b.row(y)[x] = (b.row(y)[x] & 0xFFFFFFu) | (alpha << 24);
  }
  return b;
}

struct FadeCase {
  int32_t effect;
  int32_t steps;
  int32_t step;    // the weight of the first frame, and the increment
  int32_t frames;  // weights below 255
};

const FadeCase kFadeCases[] = {
    {kCrossfade, 4, 191, 1},      {kFadeToBlack, 4, 191, 1},     {kCrossfade, 200, 3, 84},
    {kFadeToBlack, 200, 3, 84},   {kCrossfade, 32, 23, 11},      {kFadeToBlack, 12, 63, 4},
    {kFadeToBlack, 6, 127, 2},    {kCrossfade, 1000, 1, 254},    {kFadeToBlack, 766, 1, 254},
};

TEST(Fades, EveryFrameHasItsWeight) {
  // An odd width leaves a tail beside the blend's groups of pixels.
  const int32_t w = 19, h = 5;
  for (const uint32_t alpha : {0xFFu, 0x00u, 0x80u}) {
    const Bitmap32 old_picture = WithAlpha(OldTestPicture(w, h), alpha);
    const Bitmap32 new_picture = WithAlpha(NewTestPicture(w, h), alpha);
    for (const FadeCase& c : kFadeCases) {
      const auto records = RunFade(c.effect, c.steps, old_picture, new_picture);
      ASSERT_EQ(CountEffectFrames(records), c.frames) << c.effect << ", steps " << c.steps;
      for (int32_t k = 1; k <= c.frames; ++k) {
        const auto frame = FramePresents(records, static_cast<uint32_t>(k));
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].info.source, PresentSource::kWork);
        EXPECT_EQ(frame[0].info.dst, (Rect{0, 0, w, h}));
        ASSERT_TRUE(*frame[0].picture ==
                    ReferenceFade(c.effect, k * c.step, old_picture, new_picture))
            << c.effect << ", steps " << c.steps << ", frame " << k << ", alpha " << alpha;
      }
    }
  }
}

// Around the middle of "Fade To Black": v = 126 still shows the old picture
// with master alpha 3; v = 127 gives the new one master alpha 0, which is
// not drawn, so the frame is plain black.
TEST(Fades, FadeToBlackTurnsAtTheMiddle) {
  const int32_t w = 9, h = 4;
  const Bitmap32 old_picture = OldTestPicture(w, h);
  const Bitmap32 new_picture = NewTestPicture(w, h);

  const auto v126 = FramePresents(RunFade(kFadeToBlack, 12, old_picture, new_picture), 2);
  ASSERT_EQ(v126.size(), 1u);
  Bitmap32 dimmed(w, h);
  dimmed.Fill(kBlack32);
  DrawBitmap(dimmed, old_picture, DrawOptions{DrawMode::kBlend, 3, Filter::kNearest});
  EXPECT_TRUE(*v126[0].picture == dimmed);
  Bitmap32 black(w, h);
  black.Fill(kBlack32);
  EXPECT_FALSE(dimmed == black);

  const auto v127 = FramePresents(RunFade(kFadeToBlack, 6, old_picture, new_picture), 1);
  ASSERT_EQ(v127.size(), 1u);
  EXPECT_TRUE(*v127[0].picture == black);
}

// A recipe's stretches sample as StretchNearest does, the reference, also
// where the destination reaches beyond the frame or keeps the source's size.
TEST(Zooms, RecipeStretchesAsStretchNearest) {
  const Bitmap32 old_picture = OldTestPicture(37, 23);
  const Bitmap32 new_picture = NewTestPicture(37, 23);
  struct Case {
    Rect dst;
    Rect src;
  };
  const Case cases[] = {
      {{3, 2, 30, 20}, {0, 0, 37, 23}},     // shrunk
      {{-5, -3, 50, 40}, {4, 2, 20, 12}},   // enlarged past every edge
      {{10, 5, 11, 6}, {0, 0, 18, 11}},     // one pixel
      {{2, 1, 18, 12}, {20, 10, 36, 21}},   // same size, moved
      {{0, 0, 37, 23}, {0, 0, 37, 23}},     // whole
      {{36, 22, 90, 60}, {0, 0, 37, 23}},   // only its corner inside
  };
  for (const Case& c : cases) {
    FrameRecipe recipe{[](Color32* out, const Color32* old_row, const Color32*, size_t width, int32_t) {
                         std::copy_n(old_row, width, out);
                       },
                       &old_picture, &new_picture, 0};
    recipe.stretches[0] = FrameRecipe::Stretch{c.dst, c.src};
    recipe.stretch_count = 1;
    Bitmap32 made(37, 23);
    recipe.MakeFrame(made);
    Bitmap32 reference = old_picture;
    StretchNearest(reference, c.dst, new_picture, c.src);
    EXPECT_TRUE(made == reference) << "dst " << testing::PrintToString(c.dst);
  }
}

// ---- Both -----------------------------------------------------------------

// A stop request ends either loop within one frame of the hand-over it came
// with, then the complete new picture is painted. A zoom's frame is handed
// over when it ends, so the request comes while the zoom waits and it makes
// one more frame, as it did when a stop came during the wait; a fade's frame
// goes at once, so its loop sees the request before another frame.
TEST(ZoomsAndFades, StopEndsWithinOneFrame) {
  struct Case {
    int32_t effect;
    int64_t frames;
  };
  for (const Case c : {Case{114, 3}, Case{kCrossfade, 2}, Case{kFadeToBlack, 2}}) {
    EffectRunOptions options;
    options.effect = c.effect;
    options.steps = 200;
    options.before_present = [](const PresentInfo& info, TransitionEngine& engine) {
      if (info.kind == PresentKind::kEffect && info.frame == 2) engine.RequestStop();
    };
    const EffectRun run = RunEffect(options);
    EXPECT_EQ(CountEffectFrames(run.records), c.frames) << c.effect;
    EXPECT_EQ(run.records.back().info.kind, PresentKind::kFinalFrame) << c.effect;
    EXPECT_TRUE(run.picture == run.new_picture) << c.effect;
  }
}

}  // namespace
}  // namespace lf::test
