// A run over several monitors of different sizes: which monitor each
// picture goes to, and every monitor's frame composed at its own size.

#include <gtest/gtest.h>

#include <vector>

#include "slideshow/run.h"
#include "slideshow/show_fixture.h"

namespace lf {
namespace {

using test::PlainSpec;
using test::ShowRig;
using test::TestItem;

constexpr Color32 kBlack = 0xFF000000;
constexpr Color32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                  kYellow = 0xFFFFFF00;

Color32 Middle(HeadlessTarget& t) { return t.picture().GetPixel(t.picture().width() / 2, t.picture().height() / 2); }

// Monitors beside the main one (64 × 48), of sizes that all differ.
std::vector<SlideshowDisplay> Others(size_t count) {
  const std::vector<SlideshowDisplay> sizes = {{nullptr, 40, 30}, {nullptr, 80, 60}, {nullptr, 32, 48}};
  return {sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The first picture shows on every monitor; each later one goes to the next
// monitor in turn and leaves the others as they are, whatever the order of
// the items (random here, from the fixture's seeded generator).
TEST(SlideshowMonitors, PicturesGoRoundTheMonitorsInTurn) {
  const std::vector<Color32> colors = {kRed, kGreen, kBlue, kWhite, kYellow};
  std::vector<TestItem> items;
  for (Color32 c : colors) items.push_back(TestItem{c, 30, 20});
  for (size_t count : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << count << " monitors");
    auto contents = PlainSpec(items);
    contents.header.display_order = 1;
    ShowRig::Options o;
    o.other_monitors = Others(count - 1);
    ShowRig rig(contents, o);
    rig.Start();
    ASSERT_EQ(rig.show().monitor_count(), count);
    const auto shown = [&] {
      std::vector<Color32> now;
      for (size_t m = 0; m < count; ++m) now.push_back(Middle(rig.monitor(m)));
      return now;
    };
    std::vector<Color32> expected(count, colors[static_cast<size_t>(rig.show().shown_index())]);
    EXPECT_EQ(shown(), expected) << "the first item on all";
    for (size_t step = 1; step <= 2 * count + 1; ++step) {
      EXPECT_EQ(rig.show().next_monitor(), step % count);
      rig.Tick();
      expected[step % count] = colors[static_cast<size_t>(rig.show().shown_index())];
      ASSERT_EQ(shown(), expected) << "step " << step;
    }
    EXPECT_EQ(rig.show().failed_loads(), 0u);
  }
}

// A picture that fails takes no turn: the next picture goes where it would
// have gone.
TEST(SlideshowMonitors, AFailedPictureLeavesTheTurnWhereItIs) {
  TestItem broken{kBlue, 30, 20};
  broken.bytes = std::vector<uint8_t>{'B', 'M', 0, 1};
  ShowRig::Options o;
  o.other_monitors = Others(2);
  ShowRig rig(PlainSpec({TestItem{kRed, 30, 20}, broken, TestItem{kGreen, 30, 20}}), o);
  rig.Start();
  rig.Tick();  // the broken item
  EXPECT_EQ(rig.show().failed_loads(), 1u);
  EXPECT_EQ(rig.show().next_monitor(), 1u);
  rig.Tick();
  EXPECT_EQ(Middle(rig.monitor(1)), kGreen);
  EXPECT_EQ(Middle(rig.monitor(0)), kRed);
  EXPECT_EQ(Middle(rig.monitor(2)), kRed);
}

// Where the picture lies on one monitor: the rows and columns it covers
// along the middle lines.
Rect PictureSpan(HeadlessTarget& t, Color32 color) {
  const Bitmap32& p = t.picture();
  Rect r{p.width(), p.height(), 0, 0};
  for (int32_t x = 0; x < p.width(); ++x) {
    if (p.GetPixel(x, p.height() / 2) != color) continue;
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x + 1);
  }
  for (int32_t y = 0; y < p.height(); ++y) {
    if (p.GetPixel(p.width() / 2, y) != color) continue;
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y + 1);
  }
  return r;
}

// Each monitor places the picture on a frame of its own size, over a
// background of its own size.
TEST(SlideshowMonitors, EachMonitorPlacesThePictureOnItsOwnFrame) {
  struct Case {
    int32_t size_mode;
    Rect on_main, on_wide, on_tall;  // 64 × 48, 80 × 40, 30 × 60
  } cases[] = {
      {0, {8, 0, 56, 48}, {20, 0, 60, 40}, {0, 15, 30, 45}},    // fitted: 40 × 40 fills the shorter side
      {1, {0, 0, 64, 48}, {0, 0, 80, 40}, {0, 0, 30, 60}},      // stretched over the whole frame
      {2, {22, 14, 42, 34}, {30, 10, 50, 30}, {5, 20, 25, 40}},  // centred at its own size (20 × 20)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size mode " << c.size_mode);
    const int32_t side = c.size_mode == 2 ? 20 : 40;
    auto contents = PlainSpec({TestItem{kGreen, side, side}});
    contents.header.stretch = c.size_mode;
    contents.header.back_color1 = 0x0000FF;  // red at the left edge
    contents.header.back_color2 = 0xFF0000;  // blue at the right
    contents.header.gradient_style = 0;
    ShowRig::Options o;
    o.other_monitors = {{nullptr, 80, 40}, {nullptr, 30, 60}};
    ShowRig rig(contents, o);
    rig.Start();
    EXPECT_EQ(PictureSpan(rig.monitor(0), kGreen), c.on_main);
    EXPECT_EQ(PictureSpan(rig.monitor(1), kGreen), c.on_wide);
    EXPECT_EQ(PictureSpan(rig.monitor(2), kGreen), c.on_tall);
    if (c.size_mode == 2) {
      // The other monitors' gradients span their own widths: red at the
      // left edge, blue at the right (to within a band).
      for (size_t m : {1u, 2u}) {
        const Bitmap32& p = rig.monitor(m).picture();
        const Color32 left = p.GetPixel(0, 0), right = p.GetPixel(p.width() - 1, 0);
        EXPECT_GT((left >> 16) & 0xFF, 0xF0u) << m;
        EXPECT_LT(left & 0xFF, 0x10u) << m;
        EXPECT_GT(right & 0xFF, 0xF0u) << m;
        EXPECT_LT((right >> 16) & 0xFF, 0x10u) << m;
      }
    }
  }
}

// A caption's text is sized for the DPI of the monitor that shows it.
TEST(SlideshowMonitors, CaptionsFollowTheirMonitorsDpi) {
  auto contents = PlainSpec({TestItem{kBlack, 8, 8}});
  contents.header.stretch = 2;
  contents.images[0].record.caption_text = "Lumaframer";
  contents.images[0].record.caption_size = 12;
  contents.images[0].record.caption_color = 0xFFFFFF;
  contents.images[0].record.caption_position = 6;
  contents.images[0].record.caption_transparent = true;
  ShowRig::Options o;
  o.width = 400;
  o.height = 200;
  o.other_monitors = {{nullptr, 400, 200, 192}};
  ShowRig rig(contents, o);
  rig.Start();
  const auto text_height = [&](HeadlessTarget& t) {
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < 200; ++y) {
      for (int32_t x = 0; x < 400; ++x) {
        if (t.picture().GetPixel(x, y) != kWhite) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        break;
      }
    }
    return bottom - top;
  };
  const int32_t at_96 = text_height(rig.monitor(0));
  const int32_t at_192 = text_height(rig.monitor(1));
  ASSERT_GT(at_96, 4);
  EXPECT_GE(at_192, 2 * at_96 - 2);
  EXPECT_LE(at_192, 2 * at_96 + 2);
}

// DesktopStart: every monitor starts from its own part of the desktop; the
// first picture then comes to the primary through its transition.
TEST(SlideshowMonitors, DesktopStartShowsEachMonitorsOwnDesktop) {
  auto contents = PlainSpec({TestItem{kRed, 30, 20}, TestItem{kGreen, 30, 20}});
  contents.header.desktop_start = true;
  ShowRig::Options o;
  o.other_monitors = Others(2);
  ShowRig rig(contents, o);
  rig.Start();
  for (size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(Middle(rig.monitor(m)), rig.host().desktop + static_cast<Color32>(m) * 0x10) << m;
  }
  rig.Tick();
  EXPECT_EQ(Middle(rig.monitor(0)), kRed);
  EXPECT_EQ(Middle(rig.monitor(1)), rig.host().desktop + 0x10);
  rig.Tick();
  EXPECT_EQ(Middle(rig.monitor(1)), kGreen);
}

}  // namespace
}  // namespace lf
