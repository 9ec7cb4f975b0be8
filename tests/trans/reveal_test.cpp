#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gfx/raster.h"
#include "trans/effect_frames.h"
#include "trans/effect_run.h"
#include "trans/reveal_shapes.h"
#include "trans/reveal_spans.h"

namespace lf::test {
namespace {

// floor(S / 1.5) + 2 and floor(1.5 S) + 2, in integers.
int64_t EllipseInOut(int32_t s, int32_t, int32_t) { return int64_t{2} * s / 3 + 2; }
int64_t EllipseFromSide(int32_t s, int32_t, int32_t) { return int64_t{3} * s / 2 + 2; }
int64_t StepsPlusOne(int32_t s, int32_t, int32_t) { return int64_t{s} + 1; }
int64_t HalfStepsPlusTwo(int32_t s, int32_t, int32_t) { return (int64_t{s} + 1) / 2 + 2; }

const EffectFramesCase kRevealFrames[] = {
    {71, EllipseInOut},    {72, EllipseInOut},    {73, EllipseFromSide}, {74, EllipseFromSide},
    {75, EllipseFromSide}, {76, EllipseFromSide}, {77, StepsPlusOne},    {78, StepsPlusOne},
    {79, StepsPlusOne},    {80, StepsPlusOne},    {81, StepsPlusOne},    {82, StepsPlusOne},
    {83, StepsPlusOne},    {84, StepsPlusOne},    {85, StepsPlusOne},    {86, StepsPlusOne},
    {87, HalfStepsPlusTwo}, {88, StepsPlusOne},   {89, StepsPlusOne},    {90, StepsPlusOne},
    {91, StepsPlusOne},    {92, StepsPlusOne},    {93, StepsPlusOne},    {94, StepsPlusOne},
    {95, StepsPlusOne},
};

INSTANTIATE_TEST_SUITE_P(Reveals, EffectFrames,
                         testing::Combine(testing::ValuesIn(kRevealFrames), kEffectFrameSteps,
                                          kEffectFrameSizes),
                         EffectFramesName);

// The picture each effect frame left on the target, in frame order.
std::vector<const Bitmap32*> FramePictures(const EffectRun& run) {
  std::vector<const Bitmap32*> out;
  for (const auto& r : run.records) {
    if (r.info.kind != PresentKind::kEffect) continue;
    if (r.info.frame > out.size()) out.resize(r.info.frame, nullptr);
    out[r.info.frame - 1] = &*r.picture;
  }
  return out;
}

EffectRun RunRecorded(int32_t effect, int32_t steps, int32_t width, int32_t height,
                      bool skip_final_frame = false) {
  EffectRunOptions options;
  options.effect = effect;
  options.steps = steps;
  options.width = width;
  options.height = height;
  options.record_pictures = true;
  options.skip_final_frame = skip_final_frame;
  return RunEffect(options);
}

// Every frame presents the whole work bitmap, every pixel shows the old or
// the new picture, and a pixel once uncovered never shows the old picture
// again, even where a shape shrinks or turns away ("Chaos Star", "Clock").
TEST(Reveals, PresentTheWholeFrameAndKeepWhatTheyUncover) {
  struct Case {
    int32_t steps, width, height;
  };
  for (const Case c : {Case{12, 40, 30}, Case{30, 33, 51}}) {
    for (int32_t effect = 71; effect <= 100; ++effect) {
      SCOPED_TRACE("effect " + std::to_string(effect) + ", steps " + std::to_string(c.steps));
      const EffectRun run = RunRecorded(effect, c.steps, c.width, c.height);
      const Rect whole{0, 0, c.width, c.height};
      for (const auto& r : run.records) {
        if (r.info.kind != PresentKind::kEffect) continue;
        ASSERT_EQ(r.info.source, PresentSource::kWork);
        ASSERT_EQ(r.info.src, whole);
        ASSERT_EQ(r.info.dst, whole);
      }
      std::vector<bool> uncovered(static_cast<size_t>(c.width) * c.height, false);
      int64_t newly = 0;
      for (const Bitmap32* picture : FramePictures(run)) {
        ASSERT_NE(picture, nullptr);
        for (int32_t y = 0; y < c.height; ++y) {
          for (int32_t x = 0; x < c.width; ++x) {
            const Color32 p = picture->row(y)[x];
            const size_t k = static_cast<size_t>(y) * c.width + x;
            if (p == run.new_picture.row(y)[x]) {
              newly += uncovered[k] ? 0 : 1;
              uncovered[k] = true;
            } else {
              ASSERT_EQ(p, run.old_picture.row(y)[x]) << x << "," << y;
              ASSERT_FALSE(uncovered[k]) << "pixel " << x << "," << y << " covered again";
            }
          }
        }
      }
      EXPECT_GT(newly, 0);
    }
  }
}

// With i = 0 the polygons have no area, and the ellipses other than "Ellipse
// In" have no shape: the first frame shows the old picture.
TEST(Reveals, FirstFrameUncoversNothing) {
  for (int32_t effect = 71; effect <= 95; ++effect) {
    if (effect == 72) continue;
    const EffectRun run = RunRecorded(effect, 8, 160, 120);
    const auto pictures = FramePictures(run);
    ASSERT_FALSE(pictures.empty());
    EXPECT_TRUE(*pictures[0] == run.old_picture) << effect;
  }
}

// Where the last shapes (or the shapes so far) cover the picture, it is
// complete without the worker's final frame. The quarter clocks rely on
// their corner frame, which draws the whole first half rather than leave a
// sliver between the last hand on one edge and the first on the next. The
// hand of "Clock" only meets the corners when S is a multiple of 4.
TEST(Reveals, CompleteBeforeTheFinalFrame) {
  const int32_t complete[] = {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
                              84, 86, 87, 88, 89, 90, 91, 92, 94, 95};
  for (const int32_t effect : complete) {
    for (const PictureSize size : {PictureSize{160, 120}, PictureSize{101, 77}}) {
      for (const int32_t steps : {4, 32, 30}) {
        if ((effect == 83 || effect == 84) && steps % 4 != 0) continue;
        EffectRunOptions options;
        options.effect = effect;
        options.steps = steps;
        options.width = size.width;
        options.height = size.height;
        options.skip_final_frame = true;
        const EffectRun run = RunEffect(options);
        EXPECT_TRUE(run.picture == run.new_picture)
            << "effect " << effect << ", steps " << steps << ", " << size.width << "x"
            << size.height;
      }
    }
  }
}

// Each shape starts where its name says: part way through, a pixel on the
// near side shows the new picture and one on the far side the old.
TEST(Reveals, ShapesGrowFromTheirStart) {
  struct Case {
    int32_t effect;
    int64_t i;  // frame index, from 0
    Point uncovered, covered;
  };
  // 160 x 120, S = 8: a = 20 i, b = 15 i; cW = 20, cH = 15.
  const Case cases[] = {
      {71, 2, {80, 60}, {2, 2}},       // "Ellipse Out"
      {72, 1, {2, 2}, {80, 60}},       // "Ellipse In"
      {73, 4, {10, 60}, {150, 60}},    // "Ellipse From Left"
      {74, 4, {150, 60}, {10, 60}},    // "Ellipse From Right"
      {75, 4, {80, 10}, {80, 110}},    // "Ellipse From Up"
      {76, 4, {80, 110}, {80, 10}},    // "Ellipse From Bottom"
      {77, 2, {5, 5}, {155, 115}},     // diagonal unfolds from each corner
      {78, 2, {155, 5}, {5, 115}},
      {79, 2, {155, 115}, {5, 5}},
      {80, 2, {5, 115}, {155, 5}},
      {81, 2, {20, 2}, {140, 2}},      // "Propeller Clockwise" along the top from the left
      {82, 2, {140, 2}, {20, 2}},      // and counter-clockwise from the right
      {83, 1, {40, 2}, {2, 30}},       // "Clock" sweeps the top edge first
      {84, 1, {2, 30}, {40, 2}},       // the counter-clockwise one the left edge
      {86, 2, {5, 60}, {80, 60}},      // "Window Washer" from both sides
      {87, 1, {81, 61}, {100, 75}},    // "Triangles" from every grid point
      {88, 2, {5, 5}, {150, 5}},       // the quarter clocks
      {89, 2, {155, 115}, {155, 5}},
      {90, 2, {155, 115}, {5, 115}},
      {91, 2, {5, 5}, {5, 115}},
      {92, 2, {2, 2}, {80, 60}},       // "Diamond In"
      {93, 2, {80, 60}, {2, 2}},       // "Diamond Out"
      {94, 2, {2, 2}, {157, 2}},       // "Diagonal Unfold From Corners 1"
      {95, 2, {157, 2}, {2, 2}},
  };
  for (const Case& c : cases) {
    const EffectRun run = RunRecorded(c.effect, 8, 160, 120);
    const auto pictures = FramePictures(run);
    ASSERT_GT(pictures.size(), static_cast<size_t>(c.i)) << c.effect;
    const Bitmap32& p = *pictures[static_cast<size_t>(c.i)];
    EXPECT_EQ(p.GetPixel(c.uncovered.x, c.uncovered.y),
              run.new_picture.GetPixel(c.uncovered.x, c.uncovered.y))
        << "effect " << c.effect;
    EXPECT_EQ(p.GetPixel(c.covered.x, c.covered.y),
              run.old_picture.GetPixel(c.covered.x, c.covered.y))
        << "effect " << c.effect;
  }
}

// Each polygon frame's region, built from the triangles' spans in one pass
// ("Triangles" from one triangle moved about), is exactly the union of the
// triangles within the picture, checked pixel by pixel against the slow
// per-pixel test.
TEST(Reveals, PolygonShapeIsTheUnionOfItsTriangles) {
  for (const RevealSize size : {RevealSize{64, 48, 12}, RevealSize{45, 71, 7}}) {
    const Rect whole{0, 0, size.width, size.height};
    SpanUnion spans(whole);
    for (int32_t variant = 1; variant <= 19; ++variant) {
      for (int64_t i = 0; i <= size.steps + 1; ++i) {
        const int64_t frame = PolygonFrame(variant, i, size.steps);
        const Region shape = PolygonShape(variant, frame, size, spans);
        const std::vector<Triangle> triangles = PolygonTriangles(variant, frame, size);
        for (int32_t y = -1; y <= size.height; ++y) {
          for (int32_t x = -1; x <= size.width; ++x) {
            bool inside = false;
            for (const Triangle& t : triangles) {
              inside = inside || InPolygon(t, FillRule::kWinding, x, y);
            }
            ASSERT_EQ(shape.Contains(x, y), inside && whole.Contains(x, y))
                << "variant " << variant << ", frame " << frame << ": " << x << "," << y;
          }
        }
      }
    }
  }
}

// An enormous step count makes products such as W * i leave 32 bits; the
// last frames still cover the picture as they do at small counts.
TEST(Reveals, LastShapesOfAnEnormousStepCountCoverThePicture) {
  const RevealSize size{320, 200, std::numeric_limits<int32_t>::max()};
  const Region whole(Rect{0, 0, size.width, size.height});
  const int64_t s = size.steps;
  for (const int32_t variant : {1, 2, 3, 4, 5, 6}) {
    const int64_t last = variant <= 2 ? 2 * s / 3 + 1 : 3 * s / 2 + 1;
    ASSERT_TRUE(EllipseDone(variant, last, size.steps));
    EXPECT_FALSE(EllipseDone(variant, last - 1, size.steps));
    const auto shape = EllipseShape(variant, last, size);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE((*shape & whole) == whole) << "ellipse " << variant;
  }
  SpanUnion spans(Rect{0, 0, size.width, size.height});
  for (const int32_t variant : {1, 2, 3, 4, 5, 6, 10, 16, 18, 19}) {
    EXPECT_TRUE(PolygonShape(variant, s, size, spans) == whole) << "polygon " << variant;
  }
  EXPECT_EQ(PolygonFrame(11, s / 2 + 1, size.steps), s / 2 + 1);
  EXPECT_EQ(PolygonFrame(11, s / 2 + 2, size.steps), s + 1);
  EXPECT_TRUE(PolygonShape(11, s + 1, size, spans) == whole);
}

// Tiny pictures and a single step: every shape is clipped to the picture,
// the grids of the random reveals keep at least one band of cells, and
// every effect ends with the new picture (the sanitizer build watches the
// memory).
TEST(Reveals, TinyPicturesAndOneStep) {
  for (const PictureSize size : {PictureSize{1, 1}, PictureSize{3, 3}, PictureSize{2, 9},
                                 PictureSize{9, 2}, PictureSize{7, 7}}) {
    for (const int32_t steps : {1, 2, 5}) {
      for (int32_t effect = 71; effect <= 100; ++effect) {
        EffectRunOptions options;
        options.effect = effect;
        options.steps = steps;
        options.width = size.width;
        options.height = size.height;
        const EffectRun run = RunEffect(options);
        EXPECT_GE(CountEffectFrames(run.records), 1) << effect;
        ASSERT_FALSE(run.records.empty());
        EXPECT_EQ(run.records.back().info.kind, PresentKind::kFinalFrame) << effect;
        EXPECT_TRUE(run.picture == run.new_picture) << effect;
      }
    }
  }
}

TEST(Reveals, AStopEndsTheEffectWithinOneFrame) {
  for (int32_t effect = 71; effect <= 100; ++effect) {
    EffectRunOptions options;
    options.effect = effect;
    options.steps = 32;
    options.delay = 9;
    options.handover = HeadlessGuiThread::Handover::kQueued;
    options.before_present = [](const PresentInfo& info, TransitionEngine& engine) {
      if (info.frame == 3) engine.RequestStop();
    };
    const EffectRun run = RunEffect(options);
    EXPECT_LE(CountEffectFrames(run.records), 4) << effect;
    EXPECT_TRUE(run.picture == run.new_picture) << effect;
  }
}

}  // namespace
}  // namespace lf::test
