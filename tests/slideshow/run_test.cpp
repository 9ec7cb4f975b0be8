/*
 * Drives the slideshow end to end through a ShowRig that plays the host, its timer, clock and GUI
 * pump, and records what each monitor is shown. Each test builds a payload with PlainSpec and
 * calls Start. It then steps the show with Tick, or with TimerTimer when it must look at a
 * transition while it runs, pumping the GUI until the timer is back on. The checks read the host's
 * timer state, interval and finish calls, the show's indices and failure counts, and the recorded
 * presents.
 */
#include "slideshow/run.h"

#include <gtest/gtest.h>

#include <vector>

#include "codec/fixtures.h"
#include "slideshow/show_fixture.h"

namespace lf {
namespace {

using test::PlainSpec;
using test::ShowRig;
using test::TestItem;

// Colours are written as 0xAARRGGBB with full alpha.
constexpr Color32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Same-shaped pictures fill the frame when fitted.
std::vector<TestItem> Colors(std::vector<Color32> colors) {
  std::vector<TestItem> items;
  // 64 x 48 is the rig's frame size, which the pixel checks at column 63 and row 24 below rely on.
  for (Color32 c : colors) items.push_back(TestItem{c, 64, 48});
  return items;
}

TEST(Slideshow, PlainPicturesInOrderWithoutEffects) {
  ShowRig rig(PlainSpec(Colors({kRed, kGreen, kBlue})));
  rig.Start();
  EXPECT_EQ(rig.ShownColor(), kRed);
  EXPECT_TRUE(rig.host().timer_on);
  EXPECT_EQ(rig.host().interval, 5000u);
  // Once Start has shown item 0, current_image already names the next item to load.
  EXPECT_EQ(rig.show().current_image(), 1);
  std::vector<Color32> shown;
  for (int i = 0; i < 4; ++i) {
    rig.Tick();
    shown.push_back(rig.ShownColor());
    EXPECT_TRUE(rig.host().timer_on);
  }
  EXPECT_EQ(shown, (std::vector<Color32>{kGreen, kBlue, kRed, kGreen}));
  EXPECT_EQ(rig.show().failed_loads(), 0u);
}

TEST(Slideshow, ATransitionStartsFromTheShownPictureAndRestartsTheTimerAtItsEnd) {
  auto contents = PlainSpec(Colors({kRed, kGreen}));
  contents.extra[ExtraString::kEffect] = "\x05";  // Slide From Left
  ShowRig::Options o;
  o.recording = HeadlessTarget::Recording::kPresentsAndPictures;
  ShowRig rig(contents, o);
  rig.Start();
  ASSERT_EQ(rig.ShownColor(), kRed);
  rig.main().ClearRecords();

  // TimerTimer starts the transition and turns the timer off. The interval already holds the next
  // item's 5000 ms, but the timer restarts only when the transition ends.
  rig.show().TimerTimer();
  EXPECT_FALSE(rig.host().timer_on) << "the timer waits for the transition";
  EXPECT_EQ(rig.host().interval, 5000u);
  rig.gui().PumpUntil([&] { return rig.host().timer_on; });
  EXPECT_EQ(rig.ShownColor(), kGreen);

  // Some frame of the effect showed parts of both pictures.
  bool both = false;
  for (const PresentRecord& r : rig.main().records()) {
    if (r.info.kind != PresentKind::kEffect || !r.picture) continue;
    const Bitmap32& p = *r.picture;
    // Green at the left edge with red still at the right edge means the entering picture covers
    // the frame from the left.
    both |= p.GetPixel(0, 24) == kGreen && p.GetPixel(63, 24) == kRed;
  }
  EXPECT_TRUE(both);
  EXPECT_EQ(rig.main().records().back().info.kind, PresentKind::kFinalFrame);
}

TEST(Slideshow, AFailedPictureKeepsThePreviousOneAndTheSlideshowGoesOn) {
  auto items = Colors({kRed, kGreen, kBlue});
  items[0].item_seconds = 3;
  // A BMP signature followed by too few bytes, so decoding item 1 fails.
  items[1].bytes = std::vector<uint8_t>{'B', 'M', 0, 1, 2, 3};  // damaged
  items[1].item_seconds = 9;
  ShowRig rig(PlainSpec(items));
  rig.Start();
  ASSERT_EQ(rig.ShownColor(), kRed);
  ASSERT_EQ(rig.host().interval, 3000u);

  // The failed item's 9 seconds are never used: the shown index stays 0 and the interval keeps
  // red's 3000 ms. The next tick goes straight on to blue at the default 5000.
  rig.Tick();  // item 1 fails
  EXPECT_EQ(rig.ShownColor(), kRed);
  EXPECT_EQ(rig.show().shown_index(), 0);
  EXPECT_EQ(rig.host().interval, 3000u) << "the previous item's display time";
  EXPECT_TRUE(rig.host().timer_on);
  EXPECT_EQ(rig.show().failed_loads(), 1u);

  rig.Tick();
  EXPECT_EQ(rig.ShownColor(), kBlue);
  EXPECT_EQ(rig.host().interval, 5000u);
}

TEST(Slideshow, AnItemsOwnDisplayTimeCountsFromTheEndOfItsTransition) {
  auto items = Colors({kRed, kGreen, kBlue});
  items[1].item_seconds = 12;
  auto contents = PlainSpec(items);
  contents.extra[ExtraString::kEffect] = "\x05";
  ShowRig rig(contents);
  rig.Start();
  rig.show().TimerTimer();  // green, with its transition
  // The interval takes the item's 12 s when the transition starts. The timer is started once more
  // when the transition ends, so the 12 s count from there.
  EXPECT_EQ(rig.host().interval, 12000u);
  const int starts = rig.host().timer_starts;
  rig.gui().PumpUntil([&] { return rig.host().timer_on; });
  EXPECT_EQ(rig.host().timer_starts, starts + 1);
  rig.Tick();
  EXPECT_EQ(rig.ShownColor(), kBlue);
  EXPECT_EQ(rig.host().interval, 5000u);
}

TEST(Slideshow, DesktopStartBeginsFromTheDesktop) {
  auto contents = PlainSpec(Colors({kRed, kGreen}));
  contents.header.desktop_start = true;
  contents.extra[ExtraString::kEffect] = "\x05";
  ShowRig::Options o;
  o.recording = HeadlessTarget::Recording::kPresentsAndPictures;
  ShowRig rig(contents, o);
  rig.Start();
  EXPECT_EQ(rig.ShownColor(), rig.host().desktop);
  // A 1 ms interval brings the first tick at once. The payload's desktop_start flag is cleared,
  // and current_image stays 0 so that tick shows item 0.
  EXPECT_EQ(rig.host().interval, 1u);
  EXPECT_EQ(rig.show().current_image(), 0) << "not advanced before the first tick";
  EXPECT_FALSE(rig.payload().header.desktop_start);
  rig.main().ClearRecords();

  rig.Tick();  // the first picture comes out of the desktop through a transition
  EXPECT_EQ(rig.ShownColor(), kRed);
  bool from_desktop = false;
  for (const PresentRecord& r : rig.main().records()) {
    if (r.info.kind == PresentKind::kEffect && r.picture) {
      // The desktop colour at the right edge during the effect shows the first picture entering
      // over the desktop.
      from_desktop |= r.picture->GetPixel(63, 24) == rig.host().desktop;
    }
  }
  EXPECT_TRUE(from_desktop);
  EXPECT_EQ(rig.show().current_image(), 1);
}

TEST(Slideshow, AnExitDuringATransitionIsCompletedWhenTheWorkerHasEnded) {
  auto contents = PlainSpec(Colors({kRed, kGreen}));
  contents.extra[ExtraString::kEffect] = "\x05";
  ShowRig rig(contents);
  rig.Start();
  rig.show().TimerTimer();
  ASSERT_TRUE(rig.show().engine().transition_running());
  // What FinishScreenSaver does while a transition runs.
  rig.show().engine().RequestStop();
  rig.show().engine().SetSkipFinalFrame();
  // Pumping ends when the finish call arrives, and by then the transition is no longer running.
  rig.gui().PumpUntil([&] { return rig.host().finish_calls > 0; });
  EXPECT_EQ(rig.host().finish_calls, 1);
  EXPECT_FALSE(rig.show().engine().transition_running());
  // A timer tick meanwhile completes it too, without showing anything.
  rig.show().TimerTimer();
  EXPECT_EQ(rig.host().finish_calls, 2);
}

TEST(Slideshow, WithASecondMonitorPicturesAlternateAfterTheFirstGoesToBoth) {
  auto contents = PlainSpec(Colors({kRed, kGreen, kBlue, kWhite}));
  ShowRig::Options o;
  o.other_monitors = {{nullptr, 40, 30}};
  ShowRig rig(contents, o);
  const auto second_color = [&] { return rig.second().picture().GetPixel(10, 10); };
  rig.Start();
  EXPECT_EQ(rig.ShownColor(), kRed);
  EXPECT_EQ(second_color(), kRed);
  // From the first tick, items alternate between monitors. Green goes to the second while the main
  // one keeps red, then blue goes to the main one and white to the second.
  rig.Tick();
  EXPECT_EQ(second_color(), kGreen);
  EXPECT_EQ(rig.ShownColor(), kRed);
  rig.Tick();
  EXPECT_EQ(rig.ShownColor(), kBlue);
  EXPECT_EQ(second_color(), kGreen);
  rig.Tick();
  EXPECT_EQ(second_color(), kWhite);
}

TEST(Slideshow, NoItemsNeverStartTheTimer) {
  ShowRig rig(PlainSpec({}));
  rig.Start();
  EXPECT_FALSE(rig.host().timer_on);
  // With nothing to show, current_image is -1, no effect is chosen, and the empty list counts as
  // one failed load.
  EXPECT_EQ(rig.show().current_image(), -1);
  EXPECT_TRUE(rig.show().effect_string().empty());
  EXPECT_EQ(rig.show().failed_loads(), 1u);
}

TEST(Slideshow, OneItemIsRedrawnOnceThenTheTimerStaysOff) {
  auto contents = PlainSpec(Colors({kGreen}));
  contents.extra[ExtraString::kEffect] = "\x05";
  ShowRig rig(contents);
  rig.Start();
  EXPECT_TRUE(rig.host().timer_on);
  // A single item gets no effect even though the payload names one. The tick redraws it without a
  // transition and then leaves the timer off.
  EXPECT_TRUE(rig.show().effect_string().empty());
  rig.Tick();
  EXPECT_FALSE(rig.show().engine().transition_running());
  EXPECT_EQ(rig.ShownColor(), kGreen);
  EXPECT_FALSE(rig.host().timer_on);
}

// Pictures that the budget cannot hold together are decoded again when they
// come back, and look the same.
TEST(Slideshow, AnEvictedItemLooksTheSameWhenShownAgain) {
  std::vector<TestItem> items = {{kRed, 50, 31}, {kGreen, 70, 20}, {kBlue, 33, 90}};
  auto contents = PlainSpec(items);
  contents.header.stretch = 3;  // random spots: placement drawn at every showing
  ShowRig::Options o;
  // 64 * 48 * 4 = 12288 bytes, one 32-bit frame, so the three pictures cannot all stay cached and
  // some are evicted before they come back.
  o.cache_budget = 64 * 48 * 4;  // one frame's worth
  ShowRig rig(contents, o);
  rig.Start();
  std::vector<Bitmap32> first_round;
  std::vector<Bitmap32> second_round;
  first_round.push_back(rig.main().picture());
  for (int i = 0; i < 5; ++i) {
    rig.Tick();
    (i < 2 ? first_round : second_round).push_back(rig.main().picture());
  }
  EXPECT_LE(rig.show().cache().peak_bytes(), o.cache_budget);
  EXPECT_GT(rig.show().cache().evictions(), 0u);
  // Same pixels of each picture, wherever it was placed.
  for (size_t i = 0; i < 3; ++i) {
    const Bitmap32& a = first_round[i];
    const Bitmap32& b = second_round[i];
    uint64_t sum_a = 0, sum_b = 0;
    for (int32_t y = 0; y < a.height(); ++y) {
      for (int32_t x = 0; x < a.width(); ++x) {
        // Alpha is masked off and the sum runs over the whole frame, so the comparison does not
        // rest on where the random placement put the picture.
        sum_a += a.GetPixel(x, y) & 0xFFFFFF;
        sum_b += b.GetPixel(x, y) & 0xFFFFFF;
      }
    }
    EXPECT_EQ(sum_a, sum_b) << "item " << i;
  }
}

// Preparing in the background changes nothing on screen.
TEST(Slideshow, BackgroundPreparationShowsWhatPreparingOnTheTickShows) {
  std::vector<TestItem> items = {{kRed, 50, 31}, {kGreen, 70, 20}, {kBlue, 33, 90}, {kWhite, 90, 90}};
  auto contents = PlainSpec(items);
  contents.header.stretch = 3;
  contents.extra[ExtraString::kEffect] = "\x05\x01";
  std::vector<Bitmap32> pictures[2];
  for (int k = 0; k < 2; ++k) {
    ShowRig::Options o;
    // The same payload runs once preparing in the background and once preparing on the tick. The
    // frames after six ticks must match pixel for pixel, random placements included.
    o.preparation = k == 0 ? Preparer::Mode::kBackground : Preparer::Mode::kInline;
    ShowRig rig(contents, o);
    rig.Start();
    for (int i = 0; i < 6; ++i) {
      rig.Tick();
      pictures[k].push_back(rig.main().picture());
    }
    if (k == 0) {
      EXPECT_GT(rig.show().preparer().prepared_in_background(), 0u);
    }
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

// A mask dark on the left and light on the right, over a stretched picture
// and over a centred one larger than the frame (kept cut to what the frame
// shows): the background stays on the left, the picture shows on the right.
TEST(Slideshow, ItemsAreSeenThroughTheirMasksInEverySizeMode) {
  std::vector<TestItem> items = {{kRed, 8, 8}, {kGreen, 300, 200}};
  // One mask pixel to each pixel of the larger picture: it is black up to
  // the frame's 32nd column, white from there.
  items[0].size_mode = 1;
  // Item 0 is stretched to the frame. Item 1 stays unscaled, and (300 - 64) / 2 = 118 puts its
  // column 150 at frame column 32.
  items[1].size_mode = 2;
  auto contents = PlainSpec(items);
  Bitmap32 mask(300, 1);
  mask.FillRect(Rect{0, 0, 150, 1}, kBlack32);
  mask.FillRect(Rect{150, 0, 300, 1}, kWhite32);
  PayloadSpec::Mask m;
  m.record.mask_format = 0;
  m.data = ItemData::FromBytes(test::WriteBmp(mask, test::BmpSpec(24)));
  contents.masks.push_back(m);
  for (auto& item : contents.images) item.record.mask_index = 0;
  ShowRig rig(contents);
  rig.Start();
  for (Color32 shown : {kRed, kGreen}) {
    const Bitmap32& p = rig.main().picture();
    // Column 1 lies under black mask pixels and expects black, while column 62 lies under white
    // ones and expects the item's colour.
    EXPECT_EQ(p.GetPixel(1, 24), kBlack32) << std::hex << shown;
    EXPECT_EQ(p.GetPixel(62, 24), shown) << std::hex << shown;
    rig.Tick();
  }
  EXPECT_EQ(rig.show().failed_loads(), 0u);
}

TEST(Slideshow, ANewBackgroundForEveryItem) {
  auto items = Colors({kRed, kGreen, kBlue});
  // 8 x 8 items centred unscaled leave the corner pixel to the background.
  for (auto& item : items) item.width = item.height = 8, item.size_mode = 2;
  auto contents = PlainSpec(items);
  contents.header.background_per_item = true;
  contents.header.random_colors = true;
  contents.header.back_color1 = contents.header.back_color2 = 0;
  ShowRig rig(contents);
  rig.Start();
  std::vector<Color32> corners{rig.main().picture().GetPixel(0, 0)};
  for (int i = 0; i < 3; ++i) {
    // Every transition seeds the generator from the clock again.
    rig.clock().Advance(5000);
    rig.Tick();
    corners.push_back(rig.main().picture().GetPixel(0, 0));
  }
  EXPECT_NE(rig.payload().header.back_color1, 0) << "the drawn colours replace the stored ones";
  for (size_t i = 1; i < corners.size(); ++i) EXPECT_NE(corners[i], corners[i - 1]) << "showing " << i;

}

TEST(Slideshow, StoppedForClosingItEndsTheTransitionWithoutItsLastFrameAndShowsNothingMore) {
  auto contents = PlainSpec(Colors({kRed, kGreen, kBlue}));
  contents.extra[ExtraString::kEffect] = "\x05";
  ShowRig::Options o;
  o.recording = HeadlessTarget::Recording::kPresents;
  ShowRig rig(contents, o);
  rig.Start();
  rig.show().TimerTimer();
  ASSERT_TRUE(rig.show().engine().transition_running());
  rig.show().Stop();
  EXPECT_FALSE(rig.show().engine().transition_running());
  EXPECT_NE(rig.main().records().back().info.kind, PresentKind::kFinalFrame);
  const size_t presents = rig.main().records().size();
  rig.gui().PumpPending();  // the ended transition's completion
  rig.show().TimerTimer();
  // After the stop, neither a later tick nor loading an item directly presents anything.
  rig.show().LoadImage(2, false);
  EXPECT_EQ(rig.main().records().size(), presents);
  // The stop is no exit: whoever stopped it (a new size starts the run
  // again) decides what follows.
  EXPECT_EQ(rig.host().finish_calls, 0);
  EXPECT_FALSE(rig.host().timer_on);
}

}  // namespace
}  // namespace lf
