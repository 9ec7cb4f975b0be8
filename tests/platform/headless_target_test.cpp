/*
 * Checks HeadlessTarget, which keeps its picture in memory. Present copies or stretches a source
 * rectangle into a destination rectangle, and Capture copies the picture out. With recording on,
 * the target keeps each present with a snapshot of the picture and reports finished frames to a
 * hook.
 */
#include "platform/headless/headless_target.h"

#include <gtest/gtest.h>

#include <vector>

namespace lf {
namespace {

// Gives every pixel a distinct value, 0xFF000000 + y*100 + x, so a check can tell which source
// pixel landed where; e.g. (3, 2) holds 0xFF000000 + 203.
Bitmap32 Numbered(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<Color32>(0xFF000000u + y * 100 + x));
  return b;
}

TEST(HeadlessTarget, PresentCopiesAndStretchesIntoThePicture) {
  HeadlessTarget target(8, 6);
  const Bitmap32 source = Numbered(8, 6);
  target.Present(source, PresentInfo{PresentSource::kNew, PresentKind::kEffect, {2, 1, 4, 3}, {0, 0, 2, 2}, 1});
  // Rects are left, top, right, bottom: source {2,1,4,3} maps one to one onto {0,0,2,2}, so
  // destination (1,1) takes source (3,2).
  EXPECT_EQ(target.picture().GetPixel(0, 0), source.GetPixel(2, 1));
  EXPECT_EQ(target.picture().GetPixel(1, 1), source.GetPixel(3, 2));
  // Stretched: each source pixel twice as wide and high.
  target.Present(source, PresentInfo{PresentSource::kNew, PresentKind::kEffect, {0, 0, 2, 2}, {4, 2, 8, 6}, 1});
  EXPECT_EQ(target.picture().GetPixel(4, 2), source.GetPixel(0, 0));
  // Scale 2: destination (5,3) is offset (1,1) from (4,2), which halves to source (0,0).
  EXPECT_EQ(target.picture().GetPixel(5, 3), source.GetPixel(0, 0));
  EXPECT_EQ(target.picture().GetPixel(7, 5), source.GetPixel(1, 1));
  // Empty rectangles copy nothing.
  const Bitmap32 before = target.picture();
  target.Present(source, PresentInfo{PresentSource::kNew, PresentKind::kEffect, {}, {}, 1});
  target.Present(source, PresentInfo{PresentSource::kNew, PresentKind::kEffect, {3, 0, 3, 6}, {3, 0, 3, 6}, 1});
  EXPECT_TRUE(target.picture() == before);
}

TEST(HeadlessTarget, CaptureCopiesWhatItShows) {
  HeadlessTarget target(4, 3);
  target.picture() = Numbered(4, 3);
  Bitmap32 small(2, 2), large(6, 5);
  target.Capture(small);
  EXPECT_EQ(small.GetPixel(1, 1), target.picture().GetPixel(1, 1));
  large.Fill(kWhite32);
  target.Capture(large);
  EXPECT_EQ(large.GetPixel(3, 2), target.picture().GetPixel(3, 2));
  // The large bitmap was filled white first, so zero here shows that Capture clears what lies
  // outside the target.
  EXPECT_EQ(large.GetPixel(5, 4), 0u);  // beyond the target
  EXPECT_EQ(large.GetPixel(5, 0), 0u);
  EXPECT_EQ(large.GetPixel(0, 4), 0u);
}

TEST(HeadlessTarget, RecordsPresentsAndGroupsThemIntoFrames) {
  HeadlessTarget target(4, 4, HeadlessTarget::Recording::kPresentsAndPictures);
  Bitmap32 red(4, 4), blue(4, 4);
  red.Fill(0xFFFF0000u);
  blue.Fill(0xFF0000FFu);
  std::vector<std::pair<uint32_t, Color32>> frames;
  target.SetFrameHook([&](const PresentInfo& info, const Bitmap32& picture) {
    frames.emplace_back(info.frame, picture.GetPixel(3, 3));
  });
  const auto info = [](uint32_t frame, Rect r, PresentKind kind = PresentKind::kEffect) {
    return PresentInfo{PresentSource::kNew, kind, r, r, frame};
  };
  target.Present(red, info(1, {0, 0, 2, 2}));
  target.Present(red, info(1, {2, 2, 4, 4}));
  target.Present(blue, info(2, {0, 0, 4, 4}));
  target.Present(red, info(0, {0, 0, 4, 4}, PresentKind::kFinalFrame));
  // The hook sees frame 1 once, after both of its presents, with (3,3) red from the second;
  // FinishFrames is what delivers the last frame, 0.
  target.FinishFrames();
  ASSERT_EQ(target.records().size(), 4u);
  EXPECT_EQ(target.records()[1].info.dst, (Rect{2, 2, 4, 4}));
  EXPECT_EQ(target.records()[2].picture->GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(frames, (std::vector<std::pair<uint32_t, Color32>>{
                        {1, 0xFFFF0000u}, {2, 0xFF0000FFu}, {0, 0xFFFF0000u}}));
}

}  // namespace
}  // namespace lf
