/*
 * Tests PlayOffscreen, which plays a saver on a virtual clock with no window, hands one picture to
 * a callback for each requested time and returns an OffscreenReport of counts. Play gathers the
 * times and pictures in the order the callback receives them and can copy out the report. Savers
 * are built with the show fixture's PlainSpec and WritePlainSaver from solid-colour items, so a
 * single pixel tells which item is on screen. The tests cover item timing, repeatable output with
 * transitions, clip framing and a file with no payload.
 */
#include "show/run_offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "slideshow/show_fixture.h"
#include "support/test_files.h"

namespace lf {
namespace {

// ARGB values with full alpha, compared directly with sampled pixels.
constexpr Color32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

struct Sampled {
  std::vector<uint32_t> times;
  std::vector<Bitmap32> pictures;
};

Sampled Play(const OffscreenOptions& options, std::vector<uint32_t> times, OffscreenReport* report = nullptr) {
  Sampled s;
  // The callback captures s by reference; it runs only inside this call, so s is still alive.
  const OffscreenReport r = PlayOffscreen(options, times, [&](uint32_t ms, const Bitmap32& picture) {
    s.times.push_back(ms);
    s.pictures.push_back(picture);
  });
  if (report != nullptr) *report = r;
  return s;
}

TEST(PlayOffscreen, ShowsEachItemForItsTimeOnTheVirtualClock) {
  test::ScratchDir dir;
  auto spec = test::PlainSpec({{kRed, 32, 24}, {kGreen, 32, 24}, {kBlue, 32, 24}});
  // One second per item, so the items change at 1000, 2000 and 3000 ms.
  spec.header.seconds = 1;
  OffscreenOptions o;
  o.saver = test::WritePlainSaver(dir.path(), spec);
  o.width = 32;
  o.height = 24;
  OffscreenReport report;
  // 999 is still red and 1000 green, so the switch falls exactly on the boundary; 3500 comes after
  // all three seconds and shows red again, the show having wrapped to the first item.
  const Sampled s = Play(o, {0, 500, 999, 1000, 1500, 2500, 3500}, &report);
  ASSERT_EQ(s.times, (std::vector<uint32_t>{0, 500, 999, 1000, 1500, 2500, 3500}));
  std::vector<Color32> colors;
  // (16, 12) is the centre of the 32 × 24 frame.
  for (const Bitmap32& p : s.pictures) colors.push_back(p.GetPixel(16, 12));
  EXPECT_EQ(colors, (std::vector<Color32>{kRed, kRed, kRed, kGreen, kGreen, kBlue, kRed}));
  EXPECT_EQ(report.steps, 3u);
  // No transitions are counted, so each change is a cut.
  EXPECT_EQ(report.transitions, 0u);
}

TEST(PlayOffscreen, PlaysTheSameEveryTime) {
  test::ScratchDir dir;
  auto spec = test::PlainSpec({{kRed, 30, 20}, {kGreen, 20, 30}, {kBlue, 50, 50}});
  spec.header.seconds = 1;
  spec.header.display_order = 1;
  spec.header.stretch = 3;
  spec.extra[ExtraString::kEffect] = "\x01\x05\x09\x0e";
  OffscreenOptions o;
  o.saver = test::WritePlainSaver(dir.path(), spec);
  o.width = 48;
  o.height = 36;
  std::vector<uint32_t> times;
  // Samples every 40 ms from 0 to 8000 inclusive, 201 pictures in all.
  for (uint32_t t = 0; t <= 8000; t += 40) times.push_back(t);
  OffscreenReport report;
  const Sampled a = Play(o, times, &report);
  const Sampled b = Play(o, times);
  // Two runs with the same options must give identical pictures, so nothing outside the options
  // may change the output.
  EXPECT_EQ(a.pictures, b.pictures);
  EXPECT_GT(report.transitions, 2u);
  // Some sample caught a transition half way: neither picture alone.
  bool mixed = false;
  for (const Bitmap32& p : a.pictures) {
    std::vector<Color32> seen;
    // Every fourth pixel along row 18; more than two distinct values on that row is taken as a
    // picture showing two items at once.
    for (int32_t x = 0; x < p.width(); x += 4) seen.push_back(p.GetPixel(x, 18));
    std::sort(seen.begin(), seen.end());
    mixed |= std::unique(seen.begin(), seen.end()) - seen.begin() > 2;
  }
  EXPECT_TRUE(mixed);
}

// The sample clip (160 x 120, 30 frames of 1/15 s) centred on 320 x 240:
// the background around a black panel one pixel larger than the clip, for
// the clip's two seconds, then the next picture at once.
TEST(PlayOffscreen, AClipIsFramedAsThePlayerFramesItForItsOwnTime) {
  test::ScratchDir dir;
  auto items = std::vector<test::TestItem>{{kRed, 32, 24}, {}, {kGreen, 32, 24}, {}};
  // Items 1 and 3 become .avi clips with size mode 2.
  for (const size_t i : {size_t{1}, size_t{3}}) {
    items[i].ext = ".avi";
    items[i].size_mode = 2;
  }
  items[1].bytes = test::ReadFileBytes(std::filesystem::path(LF_SAMPLES_DIR) / "pictures" / "05-bounce.avi");
  // Carries the RIFF/AVI signature but nothing after it.
  items[3].bytes = std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};  // no header
  auto spec = test::PlainSpec(items);
  spec.header.seconds = 1;
  // Both colours are blue in 0x00BBGGRR order, so the background is flat and any pixel outside the
  // panel reads blue.
  spec.header.back_color1 = spec.header.back_color2 = 0xFF0000;  // blue
  OffscreenOptions o;
  o.saver = test::WritePlainSaver(dir.path(), spec);
  o.width = 320;
  o.height = 240;
  OffscreenReport report;
  // Red runs 0–1000, the clip 1000–3000, green 3000–4000 and the broken clip 4000–5000, so 5200 is
  // red again after the wrap.
  const Sampled s = Play(o, {500, 1500, 2900, 3100, 4200, 5200}, &report);
  const auto at = [&](size_t k, int32_t x, int32_t y) { return s.pictures[k].GetPixel(x, y); };
  EXPECT_EQ(at(0, 160, 120), kRed);
  for (const size_t k : {size_t{1}, size_t{2}}) {
    // The clip centred on 320 × 240 starts at (80, 60); the panel pixels there and at (240, 180)
    // are black, while 79 and 241 fall outside the panel.
    EXPECT_EQ(at(k, 80, 60), kBlack32) << k;    // the panel's corners
    EXPECT_EQ(at(k, 240, 180), kBlack32) << k;
    EXPECT_EQ(at(k, 79, 60), kBlue) << k;       // the background around it
    EXPECT_EQ(at(k, 241, 180), kBlue) << k;
  }
  EXPECT_EQ(at(3, 160, 120), kGreen) << "after the clip's end, at once";
  // A clip whose header cannot be read leaves the background for the
  // display time, like a picture that fails.
  EXPECT_EQ(at(4, 160, 120), kBlue);
  EXPECT_EQ(at(5, 160, 120), kRed);
  // Only the readable clip counts as played; the headerless one counts as a failed load.
  EXPECT_EQ(report.clips, 1u);
  EXPECT_EQ(report.failed_loads, 1u);
}

TEST(PlayOffscreen, AFileWithoutAPayloadIsAnError) {
  test::ScratchDir dir;
  // Begins with "MZ" but holds only five bytes, far too few for a payload.
  test::WriteFileBytes(dir / "plain.exe", {'M', 'Z', 1, 2, 3});
  OffscreenOptions o;
  o.saver = dir / "plain.exe";
  // The error is thrown out of PlayOffscreen instead of appearing in the report.
  EXPECT_THROW(Play(o, {0}), PayloadError);
}

}  // namespace
}  // namespace lf
